// External programs for the session: finding a program (LocateProgram; the archivers are
// found by archiver_programs.h), running one with the caller's line handed over
// (RunProgram), and the sysop's shell (F2).
//
// Programs are found with the platform's rules (platform/process.h): PATH is searched in
// order, a configured DOS name such as "pkzip.exe" also matches "pkzip", and names are
// matched in any case. Programs run without a shell; a command tail is split at blanks.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/process.h"
#include "terminal/door_io.h"

namespace plim {

// The file as named when it exists, else its full path along PATH, else "".
std::string LocateProgram(FileSystem& fs, std::string_view name);

// Runs `program` with the command tail `parameters` for the session: a program found
// neither as named nor along PATH runs nothing. The line is released and taken back
// around it, the status line redrawn and its time charged at once.
void RunProgram(DoorIo& io, ProcessRunner& runner, std::string_view program, std::string_view parameters);

// What the sysop's own terminal needs around the shell: the local keyboard leaves raw mode
// before and enters it again after, and the local screen is redrawn in full after.
// The shell runs only on the sysop's own terminal: the door's standard input and output
// in a local session, the LocalConsole device in a remote one - never on the caller's line.
struct LocalTerminalHooks {
  bool available = false;  // the sysop has a terminal the shell can run on
  int terminal_fd = -1;    // its descriptor; -1: the door's own standard input and output
  std::function<void()> before_shell;
  std::function<void()> after_shell;
  // The size (columns, rows) of the terminal the local session runs in; unset or nullopt
  // when it reports none.
  std::function<std::optional<std::pair<int, int>>()> screen_size;
};

// The sysop's shell (nothing happens without a sysop terminal): the caller is told to wait, the line is
// released, the command interpreter (COMSPEC, else /bin/sh) runs interactively on the sysop's terminal, then
// the line is taken back, the status line redrawn and the caller told the sysop returned.
void ShellToDos(DoorIo& io, ProcessRunner& runner, const LocalTerminalHooks& hooks);

}  // namespace plim
