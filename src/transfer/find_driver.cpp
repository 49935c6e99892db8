/*
 * Looks for the driver in up to three places in a fixed order and returns the first hit as a full
 * path. DoorDriverSearch gathers the places from the running process, and FindDriver walks them,
 * skipping an empty one. Not found is an empty text throughout.
 */
#include "transfer/find_driver.h"

#include "platform/dos_path.h"
#include "platform/process.h"

namespace plim {

namespace {

// The driver may be run in another directory than the door's, where a relative path would no
// longer lead to the program.
std::string Absolute(const std::string& path, const std::string& base) {
  if (!path.empty() && path.front() == '/') return path;
  return JoinPath(base, path);
}

}  // namespace

std::string FindDriver(FileSystem& fs, std::string_view driver_name, const DriverSearch& where) {
  std::string name(driver_name);
  if (name.empty()) return "";
  // A name with a directory is taken as it stands.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
    auto found = FindProgramOnPath(fs, name, "");
    return found ? Absolute(*found, where.current_dir) : "";
  }
  if (!where.current_dir.empty()) {
    if (auto found = FindProgramOnPath(fs, name, where.current_dir))
      return Absolute(*found, where.current_dir);
  }
  if (!where.path_env.empty()) {
    // PATH entries can be relative themselves, so such a hit is completed from the current
    // directory.
    if (auto found = FindProgramOnPath(fs, name, where.path_env)) return Absolute(*found, where.current_dir);
  }
  if (!where.program_dir.empty()) {
    // The configured name wins; the build-tree name is tried in this directory only.
    for (std::string_view candidate : {std::string_view(name), kBuildTreeDriverName}) {
      if (auto found = FindProgramOnPath(fs, candidate, where.program_dir))
        return Absolute(*found, where.program_dir);
    }
  }
  return "";
}

std::string OwnProgramDirectory(FileSystem& fs) {
  const std::string exe = fs.OwnProgramPath();
  return exe.empty() ? std::string() : DirName(exe);
}

DriverSearch DoorDriverSearch(FileSystem& fs) {
  DriverSearch where;
  where.current_dir = fs.CurrentDirectory();
  where.path_env = fs.EnvironmentValue("PATH").value_or("");
  where.program_dir = OwnProgramDirectory(fs);
  return where;
}

}  // namespace plim
