#include "config/host_config.h"

#include "config/door_config.h"

namespace plim {

namespace {
constexpr std::size_t kMaxConfigLength = 255;

std::string TrimmedBlanks(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  std::size_t first = s.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first);
}
}  // namespace

HostConfig LoadHostConfig(const ProfileText& profile) {
  HostConfig c;
  // Trailing blanks in a path are never meant and break the file lookup.
  c.max_config = TrimmedBlanks(profile.GetString(kDoorConfigSection, kHostConfigKey, ""));
  if (c.max_config.size() > kMaxConfigLength) c.max_config.resize(kMaxConfigLength);
  return c;
}

HostConfig LoadHostConfig(std::string_view file_name) { return LoadHostConfig(ProfileText::Load(file_name)); }

}  // namespace plim
