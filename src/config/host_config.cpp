#include "config/host_config.h"

#include "common/strings.h"
#include "config/door_config.h"

namespace plim {

HostConfig LoadHostConfig(const ProfileText& profile) {
  HostConfig c;
  // Trailing blanks in a path are never meant and break the file lookup.
  c.max_config = TrimBlanks(profile.GetString(kDoorConfigSection, kHostConfigKey, ""));
  return c;
}

HostConfig LoadHostConfig(FileSystem& fs, std::string_view file_name) {
  return LoadHostConfig(ProfileText::Load(fs, file_name));
}

}  // namespace plim
