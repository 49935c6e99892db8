/*
 * Starts the protocol program on one end of a socket pair and pumps bytes between the other end
 * and the caller's connection. A single poll loop fills and drains two queues, `to_child` and
 * `to_conn`, and telnet coding is applied as bytes enter them. Each pass looks first for the
 * program's end, then at the time limits and the stop flag, and only then moves data. After the
 * loop the remaining output is flushed, and the exit status, any watchdog text and the program's
 * error output are combined into the result.
 */
#include "relay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <vector>

#include "common/strings.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/process.h"
#include "platform/status.h"
#include "transfer/telnet_codec.h"

namespace plim::pdrive {

namespace {

// This type may be written from a signal handler. The flag is never cleared, so a stop asked for
// before the relay starts still takes effect once it runs.
volatile std::sig_atomic_t g_stop_requested = 0;

using SteadyClock = std::chrono::steady_clock;
constexpr std::size_t kChunk = 16 * 1024;
// Reading into a queue pauses at this size. The test comes before the read, so without telnet a
// queue of 262143 bytes can still grow by one chunk of 16384, to 278527.
constexpr std::size_t kHighWater = 256 * 1024;
constexpr auto kTermGrace = std::chrono::seconds(3);
constexpr auto kHangupGrace = std::chrono::seconds(3);
constexpr auto kFlushLimit = std::chrono::seconds(5);

// Saves an fd's status flags and makes it non-blocking; restores them when destroyed.
class NonBlocking {
 public:
  // Status flags belong to the open file description, which other processes may share for
  // inherited descriptors, so they have to be put back. A negative `flags_` means they could not
  // be read, and then nothing is changed or restored.
  explicit NonBlocking(int fd) : fd_(fd), flags_(::fcntl(fd, F_GETFL)) {
    if (flags_ >= 0) (void)::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
  }
  ~NonBlocking() {
    if (flags_ >= 0) (void)::fcntl(fd_, F_SETFL, flags_);
  }
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  int fd_;
  int flags_;
};

// Nothing moved now, but the line is fine: try again at the next poll.
bool TryLater(int err) {
  return WouldBlock(err) || Interrupted(err);
}

// Writes as much of `pending` as the fd takes now. False on a hard error.
bool WriteSome(int fd, std::string& pending) {
  // Returning true with bytes left over means the descriptor is full for now; the rest stays in
  // `pending` for a later call.
  while (!pending.empty()) {
    ssize_t n = ::write(fd, pending.data(), pending.size());
    if (n > 0) {
      pending.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && TryLater(errno)) return true;
    return false;
  }
  return true;
}

}  // namespace

void RequestStop() {
  g_stop_requested = 1;
}

void SendCancel(int fd) {
  // The size less one drops the string's closing NUL, so exactly 16 bytes are sent.
  static const char kCancel[] = "\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b";
  (void)!::write(fd, kCancel, sizeof kCancel - 1);
}

RelayResult RunRelayed(const LrzszRun& run, const RelayConfig& config) {
  RelayResult result;
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    result.message = "socketpair failed";
    return result;
  }
  // lrzsz's messages go to a scratch file read after it ended. The child's end of the
  // socketpair survives exec: dup2 onto 0/1 clears close-on-exec.
  Result<File> messages = OpenScratchFile();
  if (!messages.ok()) messages = HostFileSystem().Open("/dev/null", OpenMode::kReadWrite);
  RunOptions options;
  options.working_dir = run.working_dir;
  options.stdin_fd = options.stdout_fd = sv[1];
  options.stderr_fd = messages.ok() ? messages->fd() : -1;
  // The adapter's main ignores SIGPIPE, and an ignored signal stays ignored across exec unless it
  // is reset for the child.
  options.default_sigpipe = true;
  // The parent's copy of sv[1] is closed right after the start; while it stayed open, reading
  // sv[0] could never report the end of the program's output.
  const pid_t pid = StartProcess(run.program, run.args, options);
  ::close(sv[1]);
  if (pid < 0) {
    ::close(sv[0]);
    result.message = "could not start " + run.program;
    return result;
  }
  result.started = true;
  const int child = sv[0];

  NonBlocking nb_child(child);
  NonBlocking nb_in(config.conn_in);
  // Both connection descriptors may share one description, and this guard then saves flags that
  // are already non-blocking. Destruction runs in reverse, so `nb_in` restores the original flags
  // last.
  NonBlocking nb_out(config.conn_out);

  TelnetDecoder decoder;
  std::string to_child, to_conn;
  bool conn_open = true, child_out_open = true, child_in_shut = false;
  bool exited = false;
  int status = 0;
  auto start = SteadyClock::now();
  auto last_traffic = start;
  bool terminating = false;
  SteadyClock::time_point kill_at{}, hangup_term_at{};
  bool hangup_pending = false;
  std::vector<char> buf(kChunk);

  // Acts once, so later calls neither repeat SIGTERM nor put off the kill. The loop keeps relaying
  // meanwhile, which lets the program's last output reach the caller.
  auto begin_termination = [&](SteadyClock::time_point now) {
    if (terminating) return;
    terminating = true;
    ::kill(pid, SIGTERM);
    kill_at = now + kTermGrace;
  };

  while (!exited) {
    pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) {
      exited = true;
      break;
    }
    auto now = SteadyClock::now();
    if (!terminating) {
      // A limit of -1 never fires and 0 fires on the first check, whereas a quiet limit of 0 or
      // less turns that check off.
      bool over_time =
          config.overall_seconds >= 0 && now - start >= std::chrono::seconds(config.overall_seconds);
      bool quiet =
          config.quiet_seconds > 0 && now - last_traffic >= std::chrono::seconds(config.quiet_seconds);
      if (over_time || quiet || g_stop_requested) {
        result.watchdog_fired = true;
        result.message = over_time ? "the caller's time is up"
                         : quiet   ? "no traffic: transfer stalled"
                                   : "stopped";
        begin_termination(now);
      } else if (hangup_pending && now >= hangup_term_at) {
        // A lost connection ends the program without setting `watchdog_fired`; it first gets three
        // seconds to finish by itself.
        begin_termination(now);
      }
    } else if (now >= kill_at) {
      ::kill(pid, SIGKILL);
      // Moving the deadline an hour on avoids sending SIGKILL again on every pass until the
      // program is reaped.
      kill_at = now + std::chrono::hours(1);
    }

    // Once the caller is gone and everything queued for lrzsz is delivered, lrzsz sees
    // the end of its input.
    if (!conn_open && to_child.empty() && !child_in_shut) {
      ::shutdown(child, SHUT_WR);
      child_in_shut = true;
    }

    pollfd fds[4];
    int nfds = 0;
    int i_in = -1, i_child = -1, i_out = -1;
    // With the queue full the caller is not polled, so unread data backs up towards the sender
    // instead of growing in memory.
    if (conn_open && to_child.size() < kHighWater) {
      fds[nfds] = {config.conn_in, POLLIN, 0};
      i_in = nfds++;
    }
    short child_events = 0;
    if (child_out_open && to_conn.size() < kHighWater) child_events |= POLLIN;
    if (!to_child.empty() && !child_in_shut) child_events |= POLLOUT;
    // The socket is left out when no event is wanted, since poll reports a hang-up even unasked
    // and the loop would spin.
    if (child_events) {
      fds[nfds] = {child, child_events, 0};
      i_child = nfds++;
    }
    if (conn_open && !to_conn.empty()) {
      fds[nfds] = {config.conn_out, POLLOUT, 0};
      i_out = nfds++;
    }
    // The 100 ms limit keeps the exit check, the clocks and the stop flag serviced on a silent
    // line. With no descriptors listed, poll is just a short sleep.
    int pr = ::poll(fds, static_cast<nfds_t>(nfds), 100);
    if (pr < 0 && !Interrupted(errno)) break;
    if (pr <= 0) continue;
    now = SteadyClock::now();

    // Output for the caller is dropped, but `to_child` is kept and still delivered. A second call
    // returns early, so the hang-up deadline does not move.
    auto lose_connection = [&]() {
      if (!conn_open) return;
      conn_open = false;
      result.connection_lost = true;
      to_conn.clear();
      hangup_pending = true;
      hangup_term_at = now + kHangupGrace;
    };

    // Hang-up and error also lead to a read, which hands over data still buffered before it
    // reports the end or the error.
    if (i_in >= 0 && (fds[i_in].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = ::read(config.conn_in, buf.data(), buf.size());
      if (n > 0) {
        std::string_view data(buf.data(), static_cast<std::size_t>(n));
        if (config.telnet)
          decoder.Decode(data, to_child);
        else
          to_child.append(data);
        last_traffic = now;
      } else if (n == 0 || !TryLater(errno)) {
        lose_connection();
      }
    }
    if (i_child >= 0 && (fds[i_child].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t n = ::read(child, buf.data(), buf.size());
      if (n > 0) {
        std::string_view data(buf.data(), static_cast<std::size_t>(n));
        // With the caller gone the program's output is still read and thrown away, so it can't
        // block on a full socket.
        if (conn_open) {
          if (config.telnet)
            TelnetEscape(data, to_conn);
          else
            to_conn.append(data);
        }
      } else if (n == 0 || !TryLater(errno)) {
        child_out_open = false;
      }
    }
    if (i_child >= 0 && (fds[i_child].revents & POLLOUT)) {
      // A program that no longer takes input is not a lost connection. Emptying the queue stops
      // further attempts to write to it.
      if (!WriteSome(child, to_child)) to_child.clear();
    }
    if (i_out >= 0 && (fds[i_out].revents & (POLLOUT | POLLERR | POLLHUP))) {
      std::size_t before = to_conn.size();
      if (!WriteSome(config.conn_out, to_conn)) lose_connection();
      if (config.sending && to_conn.size() < before) last_traffic = now;
    }
  }
  if (!exited) (void)::waitpid(pid, &status, 0);

  // What lrzsz wrote before it ended still goes to the caller.
  if (conn_open) {
    // The socket is still non-blocking, so this ends when the buffer is empty even if another
    // process holds the far end open.
    for (;;) {
      ssize_t n = ::read(child, buf.data(), buf.size());
      if (n <= 0) break;
      std::string_view data(buf.data(), static_cast<std::size_t>(n));
      if (config.telnet)
        TelnetEscape(data, to_conn);
      else
        to_conn.append(data);
    }
    // A line that stalled or timed out gets little time: the peer is gone or not reading.
    auto flush_until = SteadyClock::now() + (result.watchdog_fired ? std::chrono::seconds(1) : kFlushLimit);
    while (!to_conn.empty() && SteadyClock::now() < flush_until) {
      if (!WriteSome(config.conn_out, to_conn)) break;
      if (to_conn.empty()) break;
      pollfd p{config.conn_out, POLLOUT, 0};
      (void)::poll(&p, 1, 100);
    }
  }
  ::close(child);

  const std::string said = messages.ok() ? ReadFileText(*messages) : std::string();
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
    result.exited_ok = result.exit_code == 0;
    // sz ends with 0 when the caller's program skipped a file (it has one of that name
    // already): the caller did not get it, so the transfer failed.
    if (result.exited_ok && said.find("skipped:") != std::string::npos) {
      result.exited_ok = false;
      result.message = "the caller's program skipped a file (it has one of that name already)";
    }
    // A watchdog or skipped-file message set earlier is kept, as it names the cause better than
    // the exit code.
    if (!result.exited_ok && result.message.empty())
      result.message = run.program + " ended with exit code " + std::to_string(result.exit_code);
  } else if (result.message.empty()) {
    result.message = run.program + " was killed";
  }
  // What lrzsz said last tells the sysop why a transfer failed.
  const std::string last =
      messages.ok() ? LastMessageLine(ReadFileTail(*messages, 64 * 1024)) : std::string();
  // The program's last line is added in brackets, as in "sz ended with exit code 128 (last line)".
  if ((!result.exited_ok || result.watchdog_fired) && !last.empty()) result.message += " (" + last + ")";
  return result;
}

}  // namespace plim::pdrive
