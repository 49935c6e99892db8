#include "session/external_programs.h"

#include <cstdlib>

#include "platform/file.h"

namespace plim {

std::string LocateProgram(std::string_view name) {
  if (name.empty()) return {};
  if (IsRegularFile(name)) return std::string(name);
  if (name.find('/') != std::string_view::npos) return {};
  return FindProgramOnPath(name).value_or(std::string());
}

std::string FindProgram(DoorIo& io, std::string_view name, std::string_view path_env) {
  std::optional<std::string> found;
  if (!name.empty() && name.find_first_of("?*") == std::string_view::npos) {
    found = FindProgramOnPath(name, path_env);
  }
  if (found) return *found;
  io.OutLine(" Please advise SYSOP " + std::string(name) + " is missing.");
  io.ErrorLog("ERROR : Cannot find " + std::string(name), 255, true,
              "ERROR : Cannot find " + std::string(name) +
                  " on PATH - install it, or name the program in plim.ini (zipcompress, zipuncompress, "
                  "arjcompress, lhacompress, rarcompress); plim-check --ini plim.ini checks them");
  return {};  // not reached: the fatal entry ends the door
}

std::string FindProgram(DoorIo& io, std::string_view name) {
  const char* path = std::getenv("PATH");
  return FindProgram(io, name, path ? path : "");
}

void RunProgram(DoorIo& io, ProcessRunner& runner, std::string_view program, std::string_view parameters) {
  const std::string path = LocateProgram(program);
  if (path.empty()) return;
  io.CloseComm();
  RunOptions options;
  const ChildStreams line = io.ChildConnection();
  options.stdin_fd = line.in_fd;
  options.stdout_fd = line.out_fd;
  (void)runner.Run(path, SplitCommandTail(parameters), options);
  (void)io.OpenComm();
  io.DrawStatusLine();
  io.ChargeExternalTime();
}

void ShellToDos(DoorIo& io, ProcessRunner& runner, const LocalTerminalHooks& hooks) {
  if (!hooks.available) return;
  io.OutLine("");
  io.OutLine("");
  io.WriteCaseColoured("The SysOp Has Shelled Out, Please Wait....", false);
  Console& console = io.console();
  console.SetWindow(1, 25);
  console.Clear();
  console.Flush();
  io.CloseComm();
  if (hooks.before_shell) hooks.before_shell();
  RunOptions options;
  options.stdin_fd = hooks.terminal_fd;
  options.stdout_fd = hooks.terminal_fd;
  options.stderr_fd = hooks.terminal_fd;
  (void)runner.Run(CommandShell(), {}, options);
  if (hooks.after_shell) hooks.after_shell();
  (void)io.OpenComm();
  console.Clear();
  console.SetWindow(1, 24);
  io.DrawStatusLine();
  io.ClearScreen();
  io.WriteCaseColoured("The SysOp Has Returned From The Shell....", true);
  io.OutLine("");
  io.WriteCaseColoured("Press Any Key To Redraw Screen", false);
}

}  // namespace plim
