/*
 * Checks how a command line is split, how a program is found and how it is run as a child process.
 * Small shell scripts and /bin/sh serve as the programs, and they leave their findings in files
 * that the test reads back. The results keep three outcomes apart: the program exited, was ended
 * by a signal, or could not be started. The tests that change environment variables of the test
 * process put them back at the end.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// The script needs both the interpreter line, to be started directly, and the execute bits, to be
// accepted by the search.
void WriteScript(const test::TempDir& dir, const std::string& name, const std::string& body) {
  dir.Write(name, "#!/bin/sh\n" + body + "\n");
  ::chmod(dir.Sub(name).c_str(), 0755);
}

TEST(SplitCommandTailTest, BlanksSeparate) {
  // Runs of blanks and tabs count as one separator, and the trailing blank adds no empty argument.
  EXPECT_EQ(SplitCommandTail("a -m1  NAME\t!list "), (std::vector<std::string>{"a", "-m1", "NAME", "!list"}));
  EXPECT_TRUE(SplitCommandTail("   ").empty());
  EXPECT_EQ(SplitCommandTail("\"x y\""), (std::vector<std::string>{"\"x", "y\""}));  // no quoting
}

TEST(FindProgramTest, PathSearchWithDosEndings) {
  test::TempDir dir;
  // Lies in the first directory without execute bits, so the search for "readme" has to go on to
  // the second.
  dir.Write("bin1/readme", "not executable");
  WriteScript(dir, "bin2/pkzip", "exit 0");
  WriteScript(dir, "bin2/Arj.EXE", "exit 0");
  WriteScript(dir, "bin2/readme", "exit 0");
  std::string path = dir.Sub("bin1") + ":" + dir.Sub("bin2");
  // There is no "pkzip.exe" in either directory, so the DOS ending is dropped and "pkzip" is
  // found. The same holds for ".com".
  EXPECT_EQ(FindProgramOnPath(HostFileSystem(), "pkzip.exe", path), dir.Sub("bin2/pkzip"));
  EXPECT_EQ(FindProgramOnPath(HostFileSystem(), "PKZIP.EXE", path), dir.Sub("bin2/pkzip"));
  EXPECT_EQ(FindProgramOnPath(HostFileSystem(), "pkzip.com", path), dir.Sub("bin2/pkzip"));
  EXPECT_EQ(FindProgramOnPath(HostFileSystem(), "PKZIP", path), dir.Sub("bin2/pkzip"));
  EXPECT_EQ(FindProgramOnPath(HostFileSystem(), "arj.exe", path),
            dir.Sub("bin2/Arj.EXE"));  // the full name first
  EXPECT_EQ(FindProgramOnPath(HostFileSystem(), "readme", path),
            dir.Sub("bin2/readme"));  // not executable skipped
  // ".zip" is not a program ending, so it is not dropped and nothing matches.
  EXPECT_EQ(FindProgramOnPath(HostFileSystem(), "pkzip.zip", path), std::nullopt);
  EXPECT_EQ(FindProgramOnPath(HostFileSystem(), "lha.exe", path), std::nullopt);
  EXPECT_EQ(FindProgramOnPath(HostFileSystem(), "", path), std::nullopt);
  // A name that contains a directory is looked up directly, which is why an empty search path does
  // no harm. Case and ending are treated as before.
  EXPECT_EQ(FindProgramOnPath(HostFileSystem(), dir.Sub("BIN2/PKZIP.EXE"), ""),
            dir.Sub("bin2/pkzip"));  // a path
  EXPECT_EQ(FindProgramOnPath(HostFileSystem(), "sh", "/bin:/usr/bin").has_value(), true);
}

TEST(ProcessRunnerTest, ExitCodesArgumentsAndDirectory) {
  test::TempDir dir;
  // The script writes its directory and then each argument in brackets to the file named by OUT,
  // and exits with its first argument. "3 two  *.txt" therefore gives exit code 3 and three
  // bracketed lines.
  WriteScript(dir, "bin/tool",
              "pwd > \"$OUT\"; for a in \"$@\"; do echo \"[$a]\" >> \"$OUT\"; done; exit $1");
  SystemProcessRunner runner;
  RunOptions options;
  options.working_dir = dir.path();
  options.extra_env = {"OUT=" + dir.Sub("out.txt")};
  ProcessResult r = runner.Run(dir.Sub("bin/tool"), SplitCommandTail("3 two  *.txt"), options);
  EXPECT_EQ(r.kind, ProcessResult::Kind::kExited);
  EXPECT_EQ(r.exit_code, 3);
  // The program ran, but ok() also wants exit code 0, as the second run shows.
  EXPECT_FALSE(r.ok());
  // Arguments arrive as split, without a shell expanding them.
  EXPECT_EQ(dir.Read("out.txt"), dir.path() + "\n[3]\n[two]\n[*.txt]\n");

  r = runner.Run(dir.Sub("bin/tool"), {"0"}, options);
  EXPECT_TRUE(r.ok());
}

TEST(ProcessRunnerTest, AddedVariablesReplaceInheritedOnes) {
  test::TempDir dir;
  ::setenv("PLIM_TEST_VAR", "inherited", 1);
  SystemProcessRunner runner;
  RunOptions options;
  // The name is set in the parent too, so the child must see one value, the given one, and not the
  // inherited one.
  options.extra_env = {"PLIM_TEST_VAR=given", "PLIM_OUT=" + dir.Sub("env.txt")};
  EXPECT_TRUE(runner.Run("/bin/sh", {"-c", "echo $PLIM_TEST_VAR > $PLIM_OUT"}, options).ok());
  ::unsetenv("PLIM_TEST_VAR");
  EXPECT_EQ(dir.Read("env.txt"), "given\n");
}

TEST(ProcessRunnerTest, CouldNotStartIsItsOwnResult) {
  test::TempDir dir;
  // The execute bits are set but the content is no known program format, so the failure comes from
  // the start itself and not from a missing file or permission.
  dir.Write("bin/garbage", "\x7f\x01\x02 not a program");
  ::chmod(dir.Sub("bin/garbage").c_str(), 0755);
  SystemProcessRunner runner;
  ProcessResult missing = runner.Run(dir.Sub("bin/none"), {}, {});
  EXPECT_EQ(missing.kind, ProcessResult::Kind::kCouldNotStart);
  ProcessResult bad = runner.Run(dir.Sub("bin/garbage"), {}, {});
  EXPECT_EQ(bad.kind, ProcessResult::Kind::kCouldNotStart);
  RunOptions no_dir;
  // A working directory that cannot be entered counts as a failed start, although /bin/sh itself
  // exists.
  no_dir.working_dir = dir.Sub("nowhere");
  ProcessResult bad_dir = runner.Run("/bin/sh", {"-c", "exit 0"}, no_dir);
  EXPECT_EQ(bad_dir.kind, ProcessResult::Kind::kCouldNotStart);
  // A program that exits 127 by itself still ran.
  ProcessResult ran = runner.Run("/bin/sh", {"-c", "exit 127"}, {});
  EXPECT_EQ(ran.kind, ProcessResult::Kind::kExited);
  EXPECT_EQ(ran.exit_code, 127);
}

TEST(ProcessRunnerTest, SignalledAndRedirected) {
  test::TempDir dir;
  SystemProcessRunner runner;
  ProcessResult r = runner.Run("/bin/sh", {"-c", "kill -TERM $$"}, {});
  EXPECT_EQ(r.kind, ProcessResult::Kind::kSignalled);
  // For a signalled child exit_code holds the signal number, and SIGTERM is 15.
  EXPECT_EQ(r.exit_code, 15);

  int fd = ::open(dir.Sub("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  RunOptions options;
  // The descriptor stays the caller's: the test closes it after the run.
  options.stdout_fd = fd;
  EXPECT_TRUE(runner.Run("/bin/sh", {"-c", "echo hello"}, options).ok());
  ::close(fd);
  EXPECT_EQ(dir.Read("stdout.txt"), "hello\n");
}

// The limits an unpacker of a caller's archive runs under: no file past the size limit
// (the writer is ended by SIGXFSZ with the file cut there), a stop at the door's word, and
// a start inside an open directory even when its path has become a link meanwhile.
TEST(ProcessRunnerTest, FileSizeLimitStopAndDirectoryByDescriptor) {
  test::TempDir dir;
  SystemProcessRunner runner;
  RunOptions limited;
  limited.working_dir = dir.path();
  limited.file_size_limit = 4096;
  // exec puts head in the shell's place, so the signal ends the very process the runner waits for.
  // Otherwise the shell would survive and report its own exit code.
  ProcessResult r = runner.Run("/bin/sh", {"-c", "exec head -c 100000 /dev/zero > big"}, limited);
  EXPECT_EQ(r.kind, ProcessResult::Kind::kSignalled);
  EXPECT_EQ(r.exit_code, SIGXFSZ);
  EXPECT_EQ(*FileSize(dir.Sub("big")), 4096u);
  // A file of exactly 4096 bytes is still within the limit.
  EXPECT_TRUE(runner.Run("/bin/sh", {"-c", "head -c 4096 /dev/zero > fits"}, limited).ok());

  RunOptions stopped;
  int asked = 0;
  // Answers true twice and false the third time. The count of 3 below shows that it is not asked
  // again after the refusal.
  stopped.keep_running = [&asked] { return ++asked < 3; };
  r = runner.Run("/bin/sh", {"-c", "exec sleep 20"}, stopped);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.kind, ProcessResult::Kind::kSignalled);
  EXPECT_EQ(asked, 3);
  stopped.keep_running = [] { return true; };
  // A program that ends by itself is not marked as stopped, even with the callback set.
  r = runner.Run("/bin/sh", {"-c", "exit 4"}, stopped);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);

  dir.Write("inside/.keep", "");
  // The descriptor refers to the directory itself, so it still leads there after the rename, while
  // the old path becomes a link to a place that does not exist.
  const int fd = ::open(dir.Sub("inside").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::rename(dir.Sub("inside").c_str(), dir.Sub("moved").c_str()), 0);
  ASSERT_EQ(::symlink(dir.Sub("elsewhere").c_str(), dir.Sub("inside").c_str()), 0);
  RunOptions by_fd;
  by_fd.working_dir = dir.Sub("inside");
  // The descriptor takes precedence over the path, so the file lands in "moved".
  by_fd.working_dir_fd = fd;
  EXPECT_TRUE(runner.Run("/bin/sh", {"-c", "echo here > landed"}, by_fd).ok());
  ::close(fd);
  EXPECT_EQ(dir.Read("moved/landed"), "here\n");
}

TEST(CommandShellTest, ComspecOrSh) {
  const char* saved = std::getenv("COMSPEC");
  // The text behind getenv's pointer may change once the environment is modified, so it is copied
  // first. Later the pointer is used just to tell whether the variable was set.
  std::string keep = saved ? saved : "";
  ::unsetenv("COMSPEC");
  EXPECT_EQ(CommandShell(HostFileSystem()), "/bin/sh");
  ::setenv("COMSPEC", "/bin/bash", 1);
  EXPECT_EQ(CommandShell(HostFileSystem()), "/bin/bash");
  if (saved)
    ::setenv("COMSPEC", keep.c_str(), 1);
  else
    ::unsetenv("COMSPEC");
}

}  // namespace
}  // namespace plim
