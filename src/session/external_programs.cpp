/*
 * Lends the caller's line or the sysop's terminal to a child program. Both runners close the comm
 * port before the child starts and open it again once it ends, then redraw the status line.
 */
#include "session/external_programs.h"

#include "platform/file.h"

namespace plim {

std::string LocateProgram(std::string_view name) {
  if (name.empty()) return {};
  if (IsRegularFile(name)) return std::string(name);
  // A name with a slash is a path, so a missing one gives "" without a search along PATH.
  if (name.find('/') != std::string_view::npos) return {};
  return FindProgramOnPath(name).value_or(std::string());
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
  // Row 25 joins the window so that the clear covers it too; the window shrinks to 24 rows again
  // before the status line is redrawn.
  console.SetWindow(1, 25);
  console.Clear();
  console.Flush();
  io.CloseComm();
  // Hooks may be unset, and calling an empty std::function would throw.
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
