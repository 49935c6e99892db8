#include "packets/packet_writer.h"

#include <algorithm>

#include "common/log_sink.h"
#include "common/strings.h"
#include "config/door_config.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

std::vector<std::string> PacketBulletins::Wanted() const {
  std::vector<std::string> out;
  if (want_welcome && !welcome.empty()) out.push_back(welcome);
  if (want_latest && !latest.empty()) out.push_back(latest);
  if (want_logoff && !logoff.empty()) out.push_back(logoff);
  if (want_files && !files.empty()) out.push_back(files);
  return out;
}

Status PacketFileAppender::Append(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  pending_.insert(pending_.end(), p, p + n);
  return pending_.size() >= kChunk ? Flush() : Status::Ok();
}

Status PacketFileAppender::Flush() {
  if (pending_.empty()) return Status::Ok();
  if (!file_.is_open()) return Status::Io("packet file is not open");
  Status s = file_.WriteAt(written_, pending_);
  if (!s.ok()) return s;
  written_ += pending_.size();
  pending_.clear();
  return Status::Ok();
}

Status PacketFileAppender::Close() {
  Status s = Flush();
  file_.Close();
  return s;
}

void PacketFileAppender::Discard() {
  pending_.clear();
  file_.Close();
}

void ApplyBulletinConfig(const DoorConfig& config, PacketBulletins* b) {
  auto host = [&](const std::string& name) { return name.empty() ? name : config.drives.ToHost(name); };
  b->welcome = host(config.welcome);
  b->latest = host(config.latest);
  b->logoff = host(config.logoff);
  b->files = host(config.files);
}

std::string PresentedTag(const PacketArea& area) { return area.tag.empty() ? area.name : area.tag; }

std::string PacketRootName(std::string_view packet_name) { return std::string(packet_name.substr(0, 8)); }

std::string PacketMemberName(std::string_view configured) {
  const std::size_t cut = configured.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? configured : configured.substr(cut + 1));
}

bool AddressedToCaller(std::string_view to, const PacketCaller& caller) {
  const std::string upper_to = UpperCase(to.substr(0, 50));
  if (!caller.name.empty() && upper_to == UpperCase(caller.name)) return true;
  return !caller.alias.empty() && upper_to == UpperCase(caller.alias);
}

bool IsPersonal(const PacketArea& area, const PacketCaller& caller, bool addressed_to_caller) {
  return area.allows_private && (addressed_to_caller || caller.privileged);
}

bool ShouldPackQwk(const PacketArea& area, bool addressed_to_caller) {
  return area.allows_public || (area.allows_private && addressed_to_caller);
}

bool ShouldPackBlueWave(const PacketArea& area, const PacketCaller& caller, bool addressed_to_caller) {
  if (IsPersonal(area, caller, addressed_to_caller)) return true;
  if (area.allows_public && !area.is_division_begin && !area.is_division_end) return true;
  return area.is_read_only;
}

namespace {

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || u < 0x20 || u == 0x7F) return false;
  }
  return name.find("..") == std::string_view::npos;
}

}  // namespace

std::string AttachListEntry(std::string_view attach_directory, std::string_view subject, LogSink& log) {
  const std::string name(subject);
  if (attach_directory.empty() || !IsPlainFileName(name)) {
    log.LogLine("File attach left out (not a plain file name): " + name);
    return "";
  }
  // The attach directory may hold the file in another letter case than the subject.
  std::string found;
  for (const DirEntry& e : FindFiles(attach_directory, name)) {
    if (e.name == name) { found = e.name; break; }
    if (found.empty()) found = e.name;
  }
  if (found.empty()) {
    log.LogLine("File attach left out (not in the attach directory): " + name);
    return "";
  }
  return JoinPath(attach_directory, found);
}

std::string TrackedFiles::PathOf(std::string_view name) const { return JoinPath(work_directory_, name); }

Status TrackedFiles::Create(std::string_view name, bool lower_new, File* file) {
  Result<File> created = File::Create(PathOf(name), lower_new);
  if (!created.ok()) return created.status();
  if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.emplace_back(name);
  *file = std::move(created).value();
  return Status::Ok();
}

void TrackedFiles::RemoveAll(std::string_view also) {
  for (const std::string& f : names_) (void)RemoveFile(PathOf(f));
  (void)RemoveFile(PathOf(also));
  names_.clear();
}

}  // namespace plim
