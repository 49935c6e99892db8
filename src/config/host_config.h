// HostConfig: the plim.ini key that points the door at a BBS which keeps its configuration
// as TOML files (config/maximus.toml and the files beside it) instead of max.prm.
//
//   [general]
//   MaxConfig=/srv/bbs                  the BBS's system directory, or
//   MaxConfig=/srv/bbs/config           its config/ directory, or
//   MaxConfig=/srv/bbs/config/maximus.toml   the main file itself
//
// The value is a host path (a DOS path goes through the DriveX keys). When the key is set
// the TOML configuration is used even where a max.prm exists.
#pragma once

#include <string>
#include <string_view>

#include "config/profile.h"

namespace plim {

inline constexpr const char kHostConfigKey[] = "MaxConfig";

struct HostConfig {
  std::string max_config;  // empty: the key is not set
};

HostConfig LoadHostConfig(const ProfileText& profile);
// Reads `file_name` (normally "plim.ini" in the start directory).
HostConfig LoadHostConfig(FileSystem& fs, std::string_view file_name);

}  // namespace plim
