// ScriptedCaller: runs a real program (the door) with its caller on a socketpair or a PTY
// held by the test, as a BBS would start it. The test types keys, waits for texts in the
// output stream, answers terminal probes, drops carrier and collects the exit code.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace plim::test {

enum class CallerLine { kSocketPair, kPty };

struct CallerOptions {
  CallerLine line = CallerLine::kSocketPair;
  std::string working_dir;             // the door's current directory
  std::vector<std::string> extra_env;  // NAME=value
  // Extra descriptor handed to the child as this number (e.g. a DOOR32.SYS socket handle):
  // when >= 0, the caller's socket is also dup'ed to this descriptor in the child.
  int socket_fd_in_child = -1;
  // When true, the caller's side is the socket at socket_fd_in_child only; the child's
  // stdin/stdout are /dev/null (a door32 session).
  bool socket_only = false;
  // When set, the child's standard error goes to this file (created or truncated) instead
  // of the caller's line or /dev/null.
  std::string stderr_path;
};

class ScriptedCaller {
 public:
  ScriptedCaller() = default;
  ~ScriptedCaller();
  ScriptedCaller(const ScriptedCaller&) = delete;
  ScriptedCaller& operator=(const ScriptedCaller&) = delete;

  // Starts `program` with `args` (argv[1..]); false when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& args, const CallerOptions& options);

  // Sends bytes as the caller.
  void Send(const std::string& bytes);
  // Reads until `text` appears in the output received since the last Expect (or the
  // start); true when it did within `timeout`. Everything received is kept in output().
  bool Expect(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads whatever arrives for `duration`.
  void Drain(std::chrono::milliseconds duration);
  // Closes the caller's end (carrier lost).
  void Hangup();
  // Sends a signal to the door.
  void Signal(int sig);
  // Waits for the door to end; its exit code, or -1 on timeout (then it is killed), or
  // 128 + signal when it was killed by a signal.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // The caller's descriptor (for handing the line to another program such as rz/sz).
  int fd() const { return fd_; }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  // Output received after the position of the last successful Expect.
  std::string Unread() const { return output_.substr(mark_); }

 private:
  void ReadAvailable(int timeout_ms);
  int fd_ = -1;
  pid_t pid_ = -1;
  int exit_code_ = -1;
  bool exited_ = false;
  std::string output_;
  std::size_t mark_ = 0;
};

}  // namespace plim::test
