/*
 * Forks a program onto one end of a socketpair or PTY and plays the caller on the other end.
 * Expect, Drain and Wait all pull output through ReadAvailable, which appends it to output_.
 * Expect searches from mark_ and moves it past each match, so texts must be expected in the order
 * they appear. exited_ records that the child has been reaped; from then on its pid may belong to
 * another process and must not be signalled.
 */
#include "support/scripted_caller.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace plim::test {

ScriptedCaller::~ScriptedCaller() {
  // A child that was not waited for is killed and reaped here, so neither a running door nor a
  // zombie outlives the object.
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    int st;
    ::waitpid(pid_, &st, 0);
  }
  if (fd_ >= 0) ::close(fd_);
}

bool ScriptedCaller::Start(const std::string& program, const std::vector<std::string>& args,
                           const CallerOptions& options) {
  // The pointer arrays refer to the strings' own buffers, so they are filled only once the string
  // vectors are complete; a later push_back could move those buffers. All of it is built before
  // the fork, which leaves the child little more than system calls.
  std::vector<std::string> argv_s{program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (char** e = environ; e && *e; ++e) env_s.emplace_back(*e);
  for (const auto& e : options.extra_env) env_s.push_back(e);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  int child_fd = -1;
  if (options.line == CallerLine::kPty) {
    int master = -1, slave = -1;
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return false;
    fd_ = master;
    child_fd = slave;
  } else {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return false;
    fd_ = sv[0];
    child_fd = sv[1];
  }
  ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  // fd_ is already marked close-on-exec: a copy of the caller's end left open in the door would
  // keep the line up after Hangup.
  pid_ = ::fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // Only a session leader can take a controlling terminal, so setsid has to come before
    // TIOCSCTTY.
    if (options.line == CallerLine::kPty) {
      ::setsid();
      ::ioctl(child_fd, TIOCSCTTY, 0);
    }
    // Start has already returned true in the parent by now, so a bad directory shows only as exit
    // code 126 from Wait, and a failed exec as 127.
    if (!options.working_dir.empty() && ::chdir(options.working_dir.c_str()) != 0) ::_exit(126);
    if (options.socket_fd_in_child >= 0) {
      if (child_fd != options.socket_fd_in_child) {
        ::dup2(child_fd, options.socket_fd_in_child);
      }
    }
    if (options.socket_only) {
      int devnull = ::open("/dev/null", O_RDWR);
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      if (devnull > 2 && devnull != options.socket_fd_in_child) ::close(devnull);
    } else {
      ::dup2(child_fd, 0);
      ::dup2(child_fd, 1);
      ::dup2(child_fd, 2);
    }
    if (!options.stderr_path.empty()) {
      int err = ::open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) {
        ::dup2(err, 2);
        if (err > 2 && err != options.socket_fd_in_child && err != child_fd) ::close(err);
      }
    }
    // Closed only after the last dup2 from it, and kept when it is itself a standard descriptor or
    // the number promised to the door.
    if (child_fd > 2 && child_fd != options.socket_fd_in_child) ::close(child_fd);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(child_fd);
  // With the parent's copy of child_fd closed, the door's exit can show up as end of file or an
  // error on fd_.
  return true;
}

void ScriptedCaller::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && fd_ >= 0) {
    // A write may take only part of the bytes, so the loop goes on from done. An error other than
    // EINTR drops the rest.
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

void ScriptedCaller::ReadAvailable(int timeout_ms) {
  if (fd_ < 0) {
    // Sleeps for the timeout, as after an end of file below, so that the loops in Wait, Drain and
    // Expect do not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return;
  }
  struct pollfd p {
    fd_, POLLIN, 0
  };
  int r = ::poll(&p, 1, timeout_ms);
  if (r <= 0) return;
  char buf[8192];
  ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<std::size_t>(n));
  } else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
    // The door closed its end (or the PTY slave is gone): nothing more will arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
  }
}

bool ScriptedCaller::Expect(const std::string& text, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Searching before looking at the clock finds text that has already arrived even with a
    // timeout of 0. Searching again from mark_ also finds a text split over two reads. After
    // "Name: " arrives at the start, Expect("Name") sets mark_ to 4 and Unread() gives ": ".
    auto pos = output_.find(text, mark_);
    if (pos != std::string::npos) {
      mark_ = pos + text.size();
      return true;
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
    ReadAvailable(ms < 50 ? ms : 50);
  }
}

void ScriptedCaller::Drain(std::chrono::milliseconds duration) {
  auto deadline = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < deadline) ReadAvailable(20);
}

void ScriptedCaller::Hangup() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void ScriptedCaller::Signal(int sig) {
  if (pid_ > 0 && !exited_) ::kill(pid_, sig);
}

int ScriptedCaller::Wait(std::chrono::milliseconds timeout) {
  if (exited_) return exit_code_;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int st = 0;
    pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      // A door ended by SIGKILL, signal 9, gives 128 + 9 = 137.
      exit_code_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return exit_code_;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &st, 0);
      // The result is kept, so later calls return the same -1 without waiting for a pid that is
      // gone.
      exited_ = true;
      exit_code_ = -1;
      return -1;
    }
    // Keep reading so a door blocked on a full output buffer can finish.
    ReadAvailable(20);
  }
}

}  // namespace plim::test
