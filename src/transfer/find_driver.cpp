#include "transfer/find_driver.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/process.h"

namespace plim {

namespace {

std::string Absolute(const std::string& path, const std::string& base) {
  if (!path.empty() && path.front() == '/') return path;
  return JoinPath(base, path);
}

}  // namespace

std::string FindDriver(std::string_view driver_name, const DriverSearch& where) {
  std::string name(driver_name);
  if (name.empty()) return "";
  // A name with a directory is taken as it stands.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
    auto found = FindProgramOnPath(name, "");
    return found ? Absolute(*found, where.current_dir) : "";
  }
  if (!where.current_dir.empty()) {
    if (auto found = FindProgramOnPath(name, where.current_dir)) return Absolute(*found, where.current_dir);
  }
  if (!where.path_env.empty()) {
    if (auto found = FindProgramOnPath(name, where.path_env)) return Absolute(*found, where.current_dir);
  }
  if (!where.program_dir.empty()) {
    for (std::string_view candidate : {std::string_view(name), kBuildTreeDriverName}) {
      if (auto found = FindProgramOnPath(candidate, where.program_dir)) return Absolute(*found, where.program_dir);
    }
  }
  return "";
}

std::string OwnProgramDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return exe.parent_path().string();
}

DriverSearch DoorDriverSearch() {
  DriverSearch where;
  where.current_dir = CurrentDirectory();
  const char* path = std::getenv("PATH");
  where.path_env = path ? path : "";
  where.program_dir = OwnProgramDirectory();
  return where;
}

}  // namespace plim
