#include "config/host_config.h"

#include "common/strings.h"
#include "config/door_config.h"

namespace plim {

namespace {
constexpr std::size_t kMaxConfigLength = 255;
}  // namespace

HostConfig LoadHostConfig(const ProfileText& profile) {
  HostConfig c;
  // Trailing blanks in a path are never meant and break the file lookup.
  c.max_config = TrimBlanks(profile.GetString(kDoorConfigSection, kHostConfigKey, ""));
  if (c.max_config.size() > kMaxConfigLength) c.max_config.resize(kMaxConfigLength);
  return c;
}

HostConfig LoadHostConfig(std::string_view file_name) { return LoadHostConfig(ProfileText::Load(file_name)); }

}  // namespace plim
