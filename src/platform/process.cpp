/*
 * Finds external programs, starts them with fork and execve, and turns their wait status into a
 * ProcessResult. StartProcess prepares arguments and environment before the fork, and the child
 * reports a failed start through a pipe, so a returned process id means that exec succeeded. Run
 * then either blocks in WaitForProcess or polls in WatchProcess when a keep_running callback is
 * set. Whoever calls StartProcess directly must wait for the id once, or the ended child stays as
 * a zombie.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/dos_path.h"
#include "platform/host_files.h"

extern char** environ;

namespace plim {

// Blanks end an argument only when one has begun, so leading, repeated and trailing blanks add no
// empty ones: " a  -x " gives "a" and "-x".
std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : tail) {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) out.push_back(std::move(cur));
      // A moved-from string has an unspecified value; clear makes it empty for the next argument.
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

namespace {

// The regular-file test is needed because a directory with search permission also passes the
// access check.
bool IsExecutable(FileSystem& fs, const std::string& p) {
  return fs.IsRegularFile(p) && fs.IsExecutableOnDisk(p);
}

std::string LowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::optional<std::string> FindInDir(FileSystem& fs, const std::string& dir,
                                     const std::vector<std::string>& names) {
  // Each spelling is tried in this directory before the caller moves on, so an earlier directory
  // wins over a closer match in a later one.
  for (const auto& n : names) {
    std::string p = fs.ResolveCase(JoinPath(dir, n));
    if (IsExecutable(fs, p)) return p;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindProgramOnPath(FileSystem& fs, std::string_view name_in,
                                             std::string_view path_env) {
  std::string name(name_in);
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty()) return std::nullopt;
  std::vector<std::string> names{name};
  std::string lower = LowerCase(name);
  for (const char* ext : {".exe", ".com", ".bat"}) {
    // "PKZIP.EXE" is tried as given first, then as "PKZIP". The size test keeps a bare ".exe" from
    // becoming an empty name.
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ext) == 0)
      names.push_back(name.substr(0, name.size() - 4));
  }
  // Backslashes have been turned into slashes by now, so "BIN\ZIP" counts as a path too and the
  // search path is not consulted.
  if (name.find('/') != std::string::npos) {
    for (const auto& n : names) {
      std::string p = fs.ResolveCase(n);
      if (IsExecutable(fs, p)) return p;
    }
    return std::nullopt;
  }
  std::size_t i = 0;
  std::string pe(path_env);
  // The bound is inclusive so that an empty last element still counts as the current directory:
  // for "/bin:" the first pass takes "/bin" and sets i to 5, equal to the size, and the second
  // takes ".".
  while (i <= pe.size()) {
    std::size_t j = pe.find(':', i);
    if (j == std::string::npos) j = pe.size();
    // (built in one expression: g++ 12 warns falsely on assigning a literal here)
    std::string dir = j > i ? pe.substr(i, j - i) : std::string(".");
    if (auto found = FindInDir(fs, dir, names)) return found;
    i = j + 1;
  }
  return std::nullopt;
}

std::string ProcessSearchPath(FileSystem& fs) {
  // The default stands in only for an unset PATH; one that is set but empty is used as it is.
  return fs.EnvironmentValue("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
}

std::optional<std::string> FindProgramOnPath(FileSystem& fs, std::string_view name) {
  return FindProgramOnPath(fs, name, ProcessSearchPath(fs));
}

pid_t StartProcess(const std::string& program, const std::vector<std::string>& args,
                   const RunOptions& options) {
  // A program that is run is a real one on the real disk, whatever file system the door
  // reads its data through.
  auto found = FindProgramOnPath(HostFileSystem(), program);
  if (!found) return -1;
  // argv[0] is the path that was found, not the name that was asked for, and execve below uses it
  // as the file to run.
  std::vector<std::string> argv_s{*found};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  // These pointers refer into argv_s, as envp does into env_s, so neither vector may change once
  // its pointers are taken.
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The added variables replace inherited ones of the same name (a duplicate would leave
  // the child reading the inherited value).
  auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env_s;
  for (char** e = environ; e && *e; ++e) {
    bool replaced = false;
    // Only the part before '=' is compared, so an added "TERM=ansi" replaces an inherited TERM but
    // leaves TERMCAP alone.
    for (const auto& extra : options.extra_env) replaced = replaced || name_of(extra) == name_of(*e);
    if (!replaced) env_s.emplace_back(*e);
  }
  for (const auto& e : options.extra_env) env_s.push_back(e);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  // A pipe closed on exec tells the parent whether exec succeeded.
  int report[2];
  // Without O_CLOEXEC the started program would keep the write end open, and the parent's read
  // would block until that program ended.
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return -1;
  }
  if (pid == 0) {
    if (options.default_sigpipe) ::signal(SIGPIPE, SIG_DFL);
    // A copy that dup2 makes on another number stays open across exec even when the original is
    // marked close-on-exec.
    if (options.stdin_fd >= 0) ::dup2(options.stdin_fd, 0);
    if (options.stdout_fd >= 0) ::dup2(options.stdout_fd, 1);
    if (options.stderr_fd >= 0) ::dup2(options.stderr_fd, 2);
    // Set in the child, so the door itself is not limited. Soft and hard limit are equal, which
    // keeps an unprivileged child from raising it again. If the limit cannot be set, the start
    // fails rather than going on without it.
    if (options.file_size_limit > 0) {
      const struct rlimit limit {
        static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)
      };
      // Whatever the door inherited, passing the limit must end the child, not be ignored.
      ::signal(SIGXFSZ, SIG_DFL);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        int e = errno;
        (void)!::write(report[1], &e, sizeof e);
        ::_exit(127);
      }
    }
    const bool entered = options.working_dir_fd >= 0   ? ::fchdir(options.working_dir_fd) == 0
                         : options.working_dir.empty() ? true
                                                       : ::chdir(options.working_dir.c_str()) == 0;
    if (!entered) {
      int e = errno;
      (void)!::write(report[1], &e, sizeof e);
      ::_exit(127);
    }
    ::execve(argv[0], argv.data(), envp.data());
    // execve returns only on failure. _exit skips the exit handlers and buffered output copied
    // from the parent, and the 127 reaches no caller because the parent reaps this child itself.
    int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    ::_exit(127);
  }
  ::close(report[1]);
  // The parent has closed its own write end, so read gives 0 once exec closes the child's, or the
  // bytes of an errno when a step failed.
  int child_errno = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &child_errno, sizeof child_errno);
  } while (n < 0 && Interrupted(errno));
  ::close(report[0]);
  if (n > 0) {  // could not start: the child has ended
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && Interrupted(errno)) {
    }
    return -1;
  }
  return pid;
}

namespace {

// Exit status 3 gives kExited with 3; death by SIGKILL gives kSignalled with 9.
ProcessResult ResultOfStatus(int status) {
  ProcessResult result;
  if (WIFEXITED(status)) {
    result.kind = ProcessResult::Kind::kExited;
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.kind = ProcessResult::Kind::kSignalled;
    result.exit_code = WTERMSIG(status);
  }
  return result;
}

}  // namespace

ProcessResult WaitForProcess(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // Any other error, such as ECHILD for a process already waited for, gives the default result,
    // kCouldNotStart.
    if (!Interrupted(errno)) return ProcessResult{};
  }
  return ResultOfStatus(status);
}

namespace {

// Waits for `pid`, asking `keep_running` every 10 ms; stops the child when it says no.
ProcessResult WatchProcess(pid_t pid, const std::function<bool()>& keep_running) {
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r < 0 && !Interrupted(errno)) return ProcessResult{};
    // With WNOHANG, waitpid returns 0 while the child runs. The end is looked for before
    // keep_running is asked, so a child already seen to have ended is not marked stopped.
    if (r == pid) return ResultOfStatus(status);
    if (!keep_running()) {
      ::kill(pid, SIGKILL);
      // The killed child must still be reaped. It may have exited just before the signal, so kind
      // can be kExited although stopped is set.
      ProcessResult result = WaitForProcess(pid);
      result.stopped = true;
      return result;
    }
    const struct timespec tick { 0, 10 * 1000 * 1000 };
    ::nanosleep(&tick, nullptr);
  }
}

}  // namespace

ProcessResult SystemProcessRunner::Run(const std::string& program, const std::vector<std::string>& args,
                                       const RunOptions& options) {
  const pid_t pid = StartProcess(program, args, options);
  if (pid < 0) return ProcessResult{};
  // An empty keep_running tests false and selects the blocking wait, which does not poll.
  return options.keep_running ? WatchProcess(pid, options.keep_running) : WaitForProcess(pid);
}

std::string CommandShell(FileSystem& fs) {
  const std::string comspec = fs.EnvironmentValue("COMSPEC").value_or("");
  return comspec.empty() ? std::string("/bin/sh") : comspec;
}

}  // namespace plim
