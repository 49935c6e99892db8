#include "bbsdata/bbs_source.h"

#include <cctype>

#include "bbsdata/last_user.h"
#include "platform/file_system.h"

namespace plim {

namespace {
constexpr std::size_t kNameMax = 80;
}

std::string AreaIndexFileName(const BbsParameters& p) {
  return (p.area_file_base + ".idx").substr(0, kNameMax);
}
std::string AreaDataFileName(const BbsParameters& p) {
  return (p.area_file_base + ".dat").substr(0, kNameMax);
}
std::string ClassFileName(const BbsParameters& p) {
  return (p.class_file_base + ".dat").substr(0, kNameMax);
}

Result<AreaIndex> BbsSource::OpenAreaIndex(const BbsParameters& p, LogSink& /*log*/,
                                           AreaIndex::Failure* failure) const {
  return AreaIndex::Open(file_system(), AreaIndexPath(p), AreaDataPath(p), AreaLayout(p), failure);
}

PrmSource::PrmSource(FileSystem& fs, std::string prm_path, std::string last_user_path, PathMap drives)
    : BbsSource(fs),
      prm_path_(std::move(prm_path)),
      last_user_path_(std::move(last_user_path)),
      drives_(std::move(drives)) {}

std::string PrmSource::Describe() const {
  return "max.prm " + drives_.ToHost(prm_path_);
}

Result<BbsParameters> PrmSource::LoadParameters() {
  auto bytes = file_system().ReadWholeFile(drives_.ToHost(prm_path_));
  if (!bytes.ok()) return bytes.status();
  return ParseBbsParameters(*bytes);
}

BbsPaths PrmSource::Paths(const BbsParameters& p) const {
  return BbsPaths(drives_, p.system_directory);
}

std::string PrmSource::AreaIndexName(const BbsParameters& p) const {
  return AreaIndexFileName(p);
}
std::string PrmSource::AreaDataName(const BbsParameters& p) const {
  return AreaDataFileName(p);
}
std::string PrmSource::AreaIndexPath(const BbsParameters& p) const {
  return Paths(p).ToHost(AreaIndexFileName(p));
}
std::string PrmSource::AreaDataPath(const BbsParameters& p) const {
  return Paths(p).ToHost(AreaDataFileName(p));
}

std::vector<std::string> PrmSource::ClassFileCandidates(const BbsParameters& p) const {
  BbsPaths paths = Paths(p);
  std::string name = ClassFileName(p);
  std::vector<std::string> out;
  // As named (relative names count from the system directory), then right under the
  // system directory: sites that moved the BBS keep an old drive in the name.
  out.push_back(paths.ToHost(name));
  std::string fallback = paths.UnderSystemDirectory(name);
  if (fallback != out.front()) out.push_back(fallback);
  return out;
}

namespace {

// True when `dir` holds a last-user file named with a hex letter (lastus0a.bbs ... lastusff.bbs).
bool HexNamedLastUserFiles(FileSystem& fs, const std::string& dir) {
  for (const DirEntry& e : fs.FindFiles(dir, "lastus??.bbs")) {
    const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(e.name[6])));
    const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(e.name[7])));
    auto hex_digit = [](char c) {
      return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
    };
    if (hex_digit(a) && hex_digit(b) && ((a >= 'a' && a <= 'f') || (b >= 'a' && b <= 'f'))) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> PrmSource::LastUserCandidates(const BbsParameters& /*p*/, std::uint8_t node) const {
  // LastUserPath is written without a trailing separator; empty means the current
  // directory (a DOS root of an unknown drive has no meaning on this host).
  std::string dir = drives_.ToHost(last_user_path_);
  std::string decimal = JoinPath(dir, LastUserDecimalName(node));
  std::string hex = JoinPath(dir, LastUserHexName(node));
  if (hex == decimal) return {decimal};
  // The decimal name of one node is the hex name of another (lastus10.bbs: decimal node 10,
  // hex node 16). A BBS that names its files in hex has a hex letter in one of them once it
  // has ten nodes; only then does the hex name come first.
  if (HexNamedLastUserFiles(file_system(), dir)) return {hex, decimal};
  return {decimal, hex};
}

}  // namespace plim
