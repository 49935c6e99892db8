// Running external programs (archivers, the transfer driver, the sysop's shell) without a
// shell: the command tail is split into arguments at blanks, the program is found on PATH,
// and its exit code is returned. "Could not start" is a result of its own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plim {

class FileSystem;

struct RunOptions {
  std::string working_dir;  // empty: the door's current directory
  int stdin_fd = -1;        // -1: inherit the door's
  int stdout_fd = -1;
  int stderr_fd = -1;
  std::vector<std::string> extra_env;  // "NAME=value" added to the environment
  bool default_sigpipe = false;        // the child gets SIGPIPE's default action back
  // An open directory the child starts in (wins over working_dir, which then only names
  // it): entered by descriptor, so a link put in place of its path is never followed.
  int working_dir_fd = -1;
  // When > 0: no file the child writes can grow past this many bytes (RLIMIT_FSIZE; the
  // write that would is refused and SIGXFSZ, at its default action, ends the child).
  std::uint64_t file_size_limit = 0;
  // When set: asked about every 10 ms while the child runs; false stops the child at once
  // (SIGKILL) and the result is marked `stopped`. Only SystemProcessRunner::Run asks it.
  std::function<bool()> keep_running;
};

struct ProcessResult {
  enum class Kind { kExited, kCouldNotStart, kSignalled };
  Kind kind = Kind::kCouldNotStart;
  int exit_code = -1;    // the exit status, or the signal number when signalled
  bool stopped = false;  // ended by the door because keep_running said so
  bool ok() const { return kind == Kind::kExited && exit_code == 0; }
};

// Splits a DOS-style command tail at runs of blanks (no quoting: the door's tails have none).
std::vector<std::string> SplitCommandTail(std::string_view tail);

// Finds a program on `fs`: a name with a '/' is taken as a path; otherwise each directory of
// `path_env` (colon-separated) is searched, case-insensitively. A name ending in .exe, .com
// or .bat also matches the same name without that ending.
std::optional<std::string> FindProgramOnPath(FileSystem& fs, std::string_view name,
                                             std::string_view path_env);
// The process's PATH (a plain default when it is unset).
std::string ProcessSearchPath(FileSystem& fs);
// FindProgramOnPath with the process's PATH.
std::optional<std::string> FindProgramOnPath(FileSystem& fs, std::string_view name);

// Runs external programs; a fake records command lines in tests.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // `program` is a path or a name found on PATH; args exclude argv[0].
  virtual ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                            const RunOptions& options) = 0;
};

// The real runner: posix_spawn/fork+exec and wait.
class SystemProcessRunner : public ProcessRunner {
 public:
  ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                    const RunOptions& options) override;
};

// Starts a program as SystemProcessRunner::Run does without waiting for it: its process id
// once it runs, or -1 when it could not start (not found, working directory or exec failed).
pid_t StartProcess(const std::string& program, const std::vector<std::string>& args,
                   const RunOptions& options);
// Waits for a process StartProcess started and gives its result.
ProcessResult WaitForProcess(pid_t pid);

// The command interpreter for the sysop's shell: COMSPEC when set, else /bin/sh.
std::string CommandShell(FileSystem& fs);

}  // namespace plim
