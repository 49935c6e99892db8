#include "bbsdata/bbs_paths.h"

#include <cctype>

namespace plim {

bool BbsPaths::IsAbsoluteDoorPath(std::string_view p) {
  if (p.empty()) return false;
  if (p[0] == '\\' || p[0] == '/') return true;
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

std::string BbsPaths::ToHost(std::string_view door_path) const {
  if (door_path.empty()) return {};
  if (IsAbsoluteDoorPath(door_path) || system_directory_.empty()) return map_.ToHost(door_path);
  return JoinPath(map_.ToHost(system_directory_), map_.ToHost(door_path));
}

std::string BbsPaths::UnderSystemDirectory(std::string_view door_name) const {
  std::string host = map_.ToHost(door_name);
  // Strip any directory part: the file is looked for right in the system directory, and
  // under the system directory with its relative directory kept.
  if (system_directory_.empty()) return host;
  if (IsAbsoluteDoorPath(door_name)) return JoinPath(map_.ToHost(system_directory_), BaseName(host));
  return JoinPath(map_.ToHost(system_directory_), host);
}

}  // namespace plim
