// ParseCommandLine: the door's parameters. The BBS names a drop file and may force single
// values; the parse reads the drop file into DoorUser, applies the forcing switches, reads
// the node control file and leaves the session ready for the port to be opened.
//
//   /D=path  DOOR.SYS (a file named DOOR32.SYS in any case is read as DOOR32.SYS)
//   /R=path  DORINFO#.DEF          /M=path  MX_USER.DAT
//   /N node  /S baud  /U record number  /A level  /T minutes left  /E minutes to event
//   /Zfirst_last  forced name      /F=path  alternate file (must exist)
//   /L local  /O online  /X exit signal  /? /H usage
// Switches start with '/' or '-', letters in any case. Drop-file switches and /L, /O act in
// the order given; the forcing switches win whatever their position.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doorenv/line_choice.h"
#include "doorenv/node_control.h"
#include "doorenv/startup_failure.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "terminal/door_user.h"

namespace plim {

struct CommandLineContext {
  const PathMap* paths = nullptr;  // drive mapping of DOS paths in /D=, /R=, /M=, /F=
  std::string node_directory;      // host directory of NODE<n>.CTL (the start directory)
  std::string default_password;    // the configured built-in password (DORINFO sets it)
};

enum class StartAction {
  kContinue,   // the session goes on; open the port when user.local_mode is false
  kShowUsage,  // show the usage screen and end with the current exit code
  kFatal,      // show `failure`, write it to the error log as fatal, end with its exit code
};

struct CommandLineResult {
  StartAction action = StartAction::kContinue;
  std::optional<StartupFailure> failure;  // set for kFatal
  std::string drop_file;                  // host path of the last drop file read; empty when none
};

// Parses `args` (the parameters without the program name) over `user`, `node_control` and
// `line`, which hold the program-start defaults (InitDoorDefaults). On kContinue: the drop
// file and the forced values are in `user`, the node control file is in `node_control`
// (and its port settings in `user` for a remote session), minutes left are capped by the
// minutes to the next event, and `line` says what the drop file chose for the connection
// (a local session uses none, whatever `line` says). The first failure stops the parse.
CommandLineResult ParseCommandLine(FileSystem& fs, const std::vector<std::string>& args,
                                   const CommandLineContext& context, DoorUser& user,
                                   NodeControl& node_control, LineChoice& line);

}  // namespace plim
