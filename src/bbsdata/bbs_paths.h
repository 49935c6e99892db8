// BbsPaths: turns the door paths found in the BBS's files into host paths. Most names in a
// real configuration are relative to the BBS's system directory (Msg\Muffin, Attach\,
// Misc\Local.Bar); those are joined to it first. Absolute door paths (C:\MAX\..., \MAX\...,
// /srv/bbs/...) go through the PathMap of the DriveX settings only.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_path.h"

namespace plim {

class BbsPaths {
 public:
  BbsPaths() = default;
  BbsPaths(PathMap map, std::string system_directory)
      : map_(std::move(map)), system_directory_(std::move(system_directory)) {}

  // True for C:\..., C:..., \..., /...
  static bool IsAbsoluteDoorPath(std::string_view door_path);
  // The host path of a door path (relative ones against the system directory). An empty
  // path stays empty.
  std::string ToHost(std::string_view door_path) const;
  // The host path of a name relative to the system directory even when it is absolute-looking
  // only by drive (used for the class file fallback): system directory + base name.
  std::string UnderSystemDirectory(std::string_view door_name) const;

  const PathMap& map() const { return map_; }
  const std::string& system_directory() const { return system_directory_; }
  void set_system_directory(std::string dir) { system_directory_ = std::move(dir); }

 private:
  PathMap map_;
  std::string system_directory_;  // a door path
};

}  // namespace plim
