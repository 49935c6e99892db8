// External programs: finding them, running them with the line handed over, the sysop's
// shell only on the sysop's own terminal.
#include "session/external_programs.h"

#include <gtest/gtest.h>

#include "platform/host_files.h"
#include "session/io_rig.h"
#include "session/probe_terminal.h"
#include "session/system_info.h"
#include "support/recording_process_runner.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

using test::ExitCodeOf;
using test::ProbeTerminal;
using test::RecordingProcessRunner;
using test::SessionIoRig;
using test::TempDir;

// A name with a path is checked as that file, a bare name is looked up on PATH, and every failure,
// the empty name included, comes back as an empty string.
TEST(ExternalPrograms, LocateProgram) {
  TempDir dir;
  dir.Write("tool.bin", "x");
  EXPECT_EQ(LocateProgram(HostFileSystem(), dir.Sub("tool.bin")), dir.Sub("tool.bin"));
  EXPECT_EQ(LocateProgram(HostFileSystem(), "sh"), FindProgramOnPath(HostFileSystem(), "sh").value());
  // A DOS spelling finds the host's program: SH.EXE gives the same path as sh, so case and the
  // .EXE ending don't count.
  EXPECT_EQ(LocateProgram(HostFileSystem(), "SH.EXE"), FindProgramOnPath(HostFileSystem(), "sh").value());
  EXPECT_EQ(LocateProgram(HostFileSystem(), "no-such-program-here"), "");
  EXPECT_EQ(LocateProgram(HostFileSystem(), dir.Sub("missing")), "");
  EXPECT_EQ(LocateProgram(HostFileSystem(), ""), "");
}

TEST(ExternalPrograms, RunProgramHandsTheLineOverAndCharges) {
  ProbeTerminal line({});
  SessionIoRig rig(line, true);
  RecordingProcessRunner runner;
  RunProgram(*rig.io, runner, "sh", "-c  true");
  // ASSERT, not EXPECT: commands[0] below would be read out of range if nothing had run.
  ASSERT_EQ(runner.commands.size(), 1u);
  EXPECT_EQ(runner.commands[0].program, FindProgramOnPath(HostFileSystem(), "sh").value());
  // The line is split at blanks and a run of them counts as one: "-c  true" gives two arguments
  // with no empty one between.
  EXPECT_EQ(runner.commands[0].args, (std::vector<std::string>{"-c", "true"}));
  EXPECT_TRUE(rig.user.comm_open);  // taken back
  RunProgram(*rig.io, runner, "no-such-program-here", "x");
  EXPECT_EQ(runner.commands.size(), 1u);  // found nowhere: nothing runs
}

TEST(ExternalPrograms, ShellNeedsTheSysopsTerminal) {
  ProbeTerminal line({});
  SessionIoRig rig(line, true);
  RecordingProcessRunner runner;
  LocalTerminalHooks none;
  // With default hooks there is no sysop's terminal, so no shell starts and the caller is sent
  // nothing.
  ShellToDos(*rig.io, runner, none);
  EXPECT_TRUE(runner.commands.empty());
  EXPECT_EQ(line.output, "");

  int before = 0, after = 0;
  // The lambdas count by reference, so a hook left out or called twice shows in the totals below.
  LocalTerminalHooks sysop{true, -1, [&] { ++before; }, [&] { ++after; }, nullptr};
  ShellToDos(*rig.io, runner, sysop);
  ASSERT_EQ(runner.commands.size(), 1u);
  EXPECT_EQ(runner.commands[0].program, CommandShell(HostFileSystem()));
  EXPECT_EQ(runner.commands[0].options.stdin_fd, -1);  // the sysop's terminal, not the line
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  // Colour codes are taken out first, as one inside a sentence would break the search for it.
  const std::string out = test::WithoutColours(line.output);
  EXPECT_NE(out.find("The SysOp Has Shelled Out, Please Wait...."), std::string::npos);
  EXPECT_NE(out.find("The SysOp Has Returned From The Shell...."), std::string::npos);
  EXPECT_TRUE(rig.user.comm_open);
}

TEST(ExternalPrograms, MultitaskerName) {
  EXPECT_EQ(MultitaskerName(), "Linux");
}

}  // namespace
}  // namespace plim
