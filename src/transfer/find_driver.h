// Finding the transfer driver program. The door looks for the configured name ("PDRIVE.EXE"
// by default; a name ending in .exe also matches the same name without it, so the installed
// adapter "pdrive" answers) in the current directory, then along PATH, then in the door's
// own program directory, where a build tree keeps the adapter as "plim-pdrive".
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace plim {

inline constexpr std::string_view kDefaultDriverName = "PDRIVE.EXE";
inline constexpr std::string_view kBuildTreeDriverName = "plim-pdrive";

struct DriverSearch {
  std::string current_dir;  // searched first
  std::string path_env;     // colon-separated, searched next
  std::string program_dir;  // the door's own directory, searched last; empty: skipped
};

// The full path of the driver on `fs`, or an empty text when none is found.
std::string FindDriver(FileSystem& fs, std::string_view driver_name, const DriverSearch& where);

// The directory of the running program; empty when unknown.
std::string OwnProgramDirectory(FileSystem& fs);
// The search the door does: the process's current directory, PATH and own directory.
DriverSearch DoorDriverSearch(FileSystem& fs);

}  // namespace plim
