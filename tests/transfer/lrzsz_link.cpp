/*
 * Runs two child programs with socket ends as their standard input and output and collects their
 * exit codes. Without a relay they share one socketpair and RunLinked only waits. With a relay
 * there are two pairs, and its loop reaps children, checks the deadline, polls both ends, passes
 * data each way and cuts the line when asked. A relay end that has been closed is marked by -1.
 * SIGPIPE is ignored, so writing to a program that has gone returns an error instead of ending the
 * test.
 */
#include "lrzsz_link.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "transfer/telnet_codec.h"

namespace plim::test {

namespace {

// The parent gets the child's id, or -1 if fork failed. The child never returns: it ends in exec
// or in _exit, which skips the exit handlers and buffers inherited from the test. Exit code 126
// means the directory change failed, 127 that the program could not be started.
pid_t Spawn(const LinkedProgram& p, int fd) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::dup2(fd, 0);
  ::dup2(fd, 1);
  int null_fd = ::open("/dev/null", O_WRONLY);
  ::dup2(null_fd, 2);
  if (!p.cwd.empty() && ::chdir(p.cwd.c_str()) != 0) ::_exit(126);
  std::vector<char*> argv;
  // execvp wants writable strings and a null at the end; the pointers lead into this copy, which
  // must live until the exec.
  std::vector<std::string> copy = p.argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

int StatusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell's convention: a program killed by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool WriteAll(int fd, const std::string& data) {
  std::size_t off = 0;
  // A socket may take only part of the data in one write, so the rest is sent from off onwards.
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int StartOnDescriptor(const LinkedProgram& program, int fd) {
  return Spawn(program, fd);
}

int WaitForProgram(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return StatusCode(status);
}

LinkResult RunLinked(const LinkedProgram& first, const LinkedProgram& second, const LinkOptions& options) {
  LinkResult result;
  ::signal(SIGPIPE, SIG_IGN);
  int a[2], b[2];
  ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, a);
  int first_fd = a[0], second_fd = a[1];
  int relay_first = -1, relay_second = -1;
  if (options.relay) {
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, b);
    relay_first = a[1];  // the relay talks to the first through a
    second_fd = b[0];    // and to the second through b
    relay_second = b[1];
  }
  // The parent closes its copies right after both starts; otherwise the end of one program would
  // not reach the other side as end of file.
  pid_t p1 = Spawn(first, first_fd);
  pid_t p2 = Spawn(second, second_fd);
  ::close(first_fd);
  ::close(second_fd);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.safety_seconds);
  bool done1 = false, done2 = false;
  int st1 = 0, st2 = 0;
  // Lives outside the loop because a telnet command can be split between two reads.
  TelnetDecoder decoder;
  long relayed = 0;
  bool cut = false;
  char buf[8192];
  auto reap = [&]() {
    // WNOHANG keeps the loop moving, and the flag prevents a second wait for a child already
    // collected.
    if (!done1 && ::waitpid(p1, &st1, WNOHANG) == p1) done1 = true;
    if (!done2 && ::waitpid(p2, &st2, WNOHANG) == p2) done2 = true;
  };
  while (!(done1 && done2)) {
    reap();
    if (done1 && done2) break;
    if (std::chrono::steady_clock::now() > deadline) {
      result.safety_kill = true;
      if (!done1) ::kill(p1, SIGKILL);
      if (!done2) ::kill(p2, SIGKILL);
      (void)::waitpid(p1, &st1, 0);
      (void)::waitpid(p2, &st2, 0);
      break;
    }
    // With nothing to pass on, the loop only checks for ended children every 20 ms.
    if (!options.relay || (relay_first < 0 && relay_second < 0)) {
      ::usleep(20000);
      continue;
    }
    pollfd fds[2];
    int n = 0, i1 = -1, i2 = -1;
    // After a cut that leaves the line open, the first program is no longer read; its writes fill
    // the buffer and stall, as on a dead line.
    if (relay_first >= 0 && !(cut && !options.hang_up_on_cut)) {
      fds[n] = {relay_first, POLLIN, 0};
      i1 = n++;
    }
    if (relay_second >= 0) {
      fds[n] = {relay_second, POLLIN, 0};
      i2 = n++;
    }
    if (n == 0) {
      ::usleep(20000);  // a dead line: nothing is read any more
      continue;
    }
    // The timeout of 50 ms brings the loop back to the reaping and the deadline even when no data
    // moves.
    if (::poll(fds, static_cast<nfds_t>(n), 50) <= 0) continue;
    // From the first (the adapter) to the second: telnet decoded when the first speaks it.
    if (i1 >= 0 && (fds[i1].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t r = ::read(relay_first, buf, sizeof buf);
      if (r <= 0) {
        ::close(relay_first);
        relay_first = -1;
        // Only the writing side is shut, so the other program sees end of file while its own last
        // data can still come through.
        if (relay_second >= 0) ::shutdown(relay_second, SHUT_WR);
      } else if (relay_second >= 0) {
        std::string out;
        if (options.telnet_to_first)
          decoder.Decode(std::string_view(buf, static_cast<std::size_t>(r)), out);
        else
          out.assign(buf, static_cast<std::size_t>(r));
        (void)WriteAll(relay_second, out);
        relayed += r;
      }
    }
    if (i2 >= 0 && (fds[i2].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t r = ::read(relay_second, buf, sizeof buf);
      if (r <= 0) {
        ::close(relay_second);
        relay_second = -1;
        if (relay_first >= 0) ::shutdown(relay_first, SHUT_WR);
      } else if (relay_first >= 0) {
        std::string out;
        if (options.telnet_to_first) {
          // A telnet server's chatter between data: a NOP and an option offer.
          out += "\xFF\xF1\xFF\xFB\x01";
          result.telnet_commands_injected += 2;
          TelnetEscape(std::string_view(buf, static_cast<std::size_t>(r)), out);
        } else {
          out.assign(buf, static_cast<std::size_t>(r));
        }
        (void)WriteAll(relay_first, out);
        relayed += r;
        // Counts data before escaping, so doubled 0xFF bytes and injected commands are not
        // included.
        result.relayed_to_first += r;
      }
    }
    // The cut happens once and after whole reads, so the total can pass the limit by up to two
    // buffers, 16384 bytes.
    if (!cut && options.cut_after_bytes >= 0 && relayed >= options.cut_after_bytes) {
      cut = true;
      ::kill(p2, SIGKILL);
      if (relay_second >= 0) {
        ::close(relay_second);
        relay_second = -1;
      }
      if (options.hang_up_on_cut && relay_first >= 0) {
        ::close(relay_first);
        relay_first = -1;
      }
    }
  }
  if (relay_first >= 0) ::close(relay_first);
  if (relay_second >= 0) ::close(relay_second);
  result.first_status = StatusCode(st1);
  result.second_status = StatusCode(st2);
  return result;
}

}  // namespace plim::test
