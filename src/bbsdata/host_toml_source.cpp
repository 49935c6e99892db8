/*
 * Supplies the door with BBS parameters and host paths taken from the TOML settings.
 * LoadParameters has to succeed first: it fills the BbsParameters that the path methods take as
 * their argument, and keeps the full settings in settings_ because LastUserCandidates needs
 * node_path, which is not copied into them. Relative names become host paths through Paths, and
 * OpenAreaIndex passes the two area paths on to the retrying reader.
 */
#include "bbsdata/host_toml_source.h"

#include <cstdio>

#include "platform/file.h"

namespace plim {

namespace {

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

}  // namespace

// Two digits hold any 8-bit node, 10 giving 0a and 255 giving ff, so the text and its terminator
// take three of the four bytes.
std::string HostNodeDirectoryName(std::uint8_t node) {
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02x", node);
  return hex;
}

HostTomlSource::HostTomlSource(FileSystem& fs, std::string config_dir, PathMap drives, Clock& clock,
                               LogSink& log, AreaFilesRetry retry)
    : BbsSource(fs),
      config_dir_(std::move(config_dir)),
      drives_(std::move(drives)),
      clock_(clock),
      log_(log),
      retry_(retry) {}

std::string HostTomlSource::ParametersName() const {
  return failed_file_.empty() ? JoinPath(config_dir_, "maximus.toml") : failed_file_;
}

std::string HostTomlSource::Describe() const {
  std::string d = "maximus.toml " + JoinPath(config_dir_, "maximus.toml");
  if (!stale_prm_.empty()) d += " (max.prm " + stale_prm_ + " beside it is stale and not read)";
  return d;
}

Result<BbsParameters> HostTomlSource::LoadParameters() {
  // Old results are dropped before the read, so after a failed reload settings_ is empty and
  // LastUserCandidates returns nothing.
  settings_.reset();
  failed_file_.clear();
  auto s = ReadHostTomlSettings(file_system(), config_dir_, &failed_file_);
  if (!s.ok()) {
    log_.LogLine("Cannot read the BBS configuration: " + s.status().message());
    return s.status();
  }
  // Wrong types do not fail the load; the keys are joined into one log line.
  if (!s->wrong_type.empty()) {
    std::string keys;
    for (const std::string& k : s->wrong_type) keys += (keys.empty() ? "" : ", ") + k;
    log_.LogLine("BBS configuration keys of the wrong type, defaults used: " + keys);
  }
  BbsParameters p;
  p.sysop_name = s->sysop;
  p.system_name = s->system_name;
  p.system_directory = s->sys_path;
  p.class_file_base = s->file_access;
  // The base has no extension: run/tmp/ gives run/tmp/ng_marea, and the path methods add .idx or
  // .dat.
  p.area_file_base = WithSlash(s->temp_path) + kHostAreaFileBase;
  p.echo_toss_log = s->echotoss_name;
  p.packet_name = s->packet_name;
  p.attach_directory = s->attach_path;
  p.layout = BbsLayout::kLinux;
  p.heap_offset = 0;
  // The move comes last, since p is filled from s above.
  settings_ = std::move(*s);
  return p;
}

BbsPaths HostTomlSource::Paths(const BbsParameters& p) const {
  return BbsPaths(drives_, p.system_directory);
}

// Empty bases (the configuration could not be read) give empty paths, which open nothing:
// the loaders then take their failure paths as for a missing max.prm.
std::string HostTomlSource::AreaIndexPath(const BbsParameters& p) const {
  return p.area_file_base.empty() ? std::string() : Paths(p).ToHost(p.area_file_base + ".idx");
}
std::string HostTomlSource::AreaDataPath(const BbsParameters& p) const {
  return p.area_file_base.empty() ? std::string() : Paths(p).ToHost(p.area_file_base + ".dat");
}
std::string HostTomlSource::AreaIndexName(const BbsParameters&) const {
  return std::string(kHostAreaFileBase) + ".idx";
}
std::string HostTomlSource::AreaDataName(const BbsParameters&) const {
  return std::string(kHostAreaFileBase) + ".dat";
}

Result<AreaIndex> HostTomlSource::OpenAreaIndex(const BbsParameters& p, LogSink& log,
                                                AreaIndex::Failure* failure) const {
  // Without a configuration no retry could help, so this fails at once instead of going through
  // the waits.
  if (p.area_file_base.empty()) {
    *failure = AreaIndex::Failure::kIndexOpen;
    return Status::NotFound("no BBS configuration");
  }
  return ReadSettledAreaFiles(file_system(), AreaIndexPath(p), AreaDataPath(p), AreaLayout(p), retry_, clock_,
                              log, failure);
}

std::vector<std::string> HostTomlSource::ClassFileCandidates(const BbsParameters& p) const {
  if (p.class_file_base.empty()) return {};
  return {Paths(p).ToHost(ClassFileName(p))};
}

std::vector<std::string> HostTomlSource::LastUserCandidates(const BbsParameters& p, std::uint8_t node) const {
  if (!settings_ || p.system_directory.empty()) return {};
  // With node_path run/node/ and node 10 the file becomes run/node/0a/lastus.bbs under the system
  // directory.
  const std::string dir = WithSlash(settings_->node_path) + HostNodeDirectoryName(node);
  return {Paths(p).ToHost(dir + "/" + kHostLastUserName)};
}

}  // namespace plim
