// The stdio and socket connections: the caller on descriptors. Carrier is "the stream is
// open"; end of file, POLLHUP/POLLERR without data, EPIPE, EIO or a hang-up signal during a
// write mean carrier lost, for good. Reads happen only after poll says data is there, so the
// descriptors keep their blocking mode (a child program inherits them as they were).
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/connection.h"
#include "platform/connection_factory.h"
#include "platform/signal_hangup.h"

namespace plim {
namespace {

// Strips telnet commands from input: IAC IAC is one 0xFF; IAC WILL/WONT/DO/DONT <opt>,
// IAC SB ... IAC SE and any other IAC <cmd> are dropped. State survives between reads.
class TelnetInputFilter {
 public:
  void Filter(const char* data, std::size_t n, std::string& out) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto b = static_cast<std::uint8_t>(data[i]);
      switch (state_) {
        case State::kData:
          if (b == 0xFF)
            state_ = State::kIac;
          else
            out.push_back(static_cast<char>(b));
          break;
        case State::kIac:
          if (b == 0xFF) {
            out.push_back('\xFF');
            state_ = State::kData;
          } else if (b >= 251 && b <= 254)
            state_ = State::kOption;  // WILL WONT DO DONT
          else if (b == 250)
            state_ = State::kSub;  // SB
          else
            state_ = State::kData;  // 2-byte command
          break;
        case State::kOption:
          state_ = State::kData;
          break;
        case State::kSub:
          if (b == 0xFF) state_ = State::kSubIac;
          break;
        case State::kSubIac:
          state_ = (b == 240) ? State::kData : State::kSub;
          break;
      }
    }
  }

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  State state_ = State::kData;
};

bool IsSocket(int fd) {
  int type = 0;
  socklen_t len = sizeof(type);
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0;
}

class StreamConnection : public Connection {
 public:
  StreamConnection(ConnectionKind kind, int in_fd, int out_fd, bool telnet)
      : kind_(kind), in_fd_(in_fd), out_fd_(out_fd), telnet_(telnet) {}

  ConnectionKind kind() const override { return kind_; }

  ~StreamConnection() override { RestoreTerminal(); }

  Status Initialize() override {
    if (in_fd_ < 0 || out_fd_ < 0 || fcntl(in_fd_, F_GETFD) < 0 || fcntl(out_fd_, F_GETFD) < 0)
      return Status::Io("caller connection has no open descriptors");
    // A caller on a PTY: raw mode, so keys arrive one by one, unechoed, and the door's own
    // CR LF go out as they are. Restored when the line is released to a child program.
    if (!lost_ && isatty(in_fd_) && tcgetattr(in_fd_, &saved_termios_) == 0) {
      termios raw = saved_termios_;
      cfmakeraw(&raw);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      if (tcsetattr(in_fd_, TCSANOW, &raw) == 0) raw_set_ = true;
    }
    open_ = true;
    return Status::Ok();
  }
  void Deinitialize() override {
    open_ = false;
    RestoreTerminal();
  }

  bool Carrier() override {
    if (lost_) return false;
    if (open_) {
      Fill();
    } else {
      // Released to a child program: look for a hang-up without taking its input.
      pollfd p{in_fd_, POLLIN, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) lost_ = true;
    }
    return !lost_;
  }
  bool DataReady() override {
    if (pos_ < pending_.size()) return true;
    if (!lost_ && open_) Fill();
    return pos_ < pending_.size();
  }
  int Receive() override {
    if (!DataReady()) return -1;
    const auto b = static_cast<std::uint8_t>(pending_[pos_++]);
    if (pos_ == pending_.size()) {
      pending_.clear();
      pos_ = 0;
    }
    return b;
  }

  void Send(std::string_view bytes) override {
    if (lost_ || bytes.empty()) return;
    std::string escaped;
    if (telnet_) {
      for (char c : bytes) {
        escaped.push_back(c);
        if (c == '\xFF') escaped.push_back(c);
      }
      bytes = escaped;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(out_fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && Interrupted(errno) && !HangupSignalled()) continue;
      if (n < 0 && WouldBlock(errno)) {
        pollfd p{out_fd_, POLLOUT, 0};
        if (poll(&p, 1, 1000) >= 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) continue;
      }
      lost_ = true;  // EPIPE, EIO, a hang-up signal: the caller is gone
      return;
    }
  }

  void PurgeInput() override {
    pending_.clear();
    pos_ = 0;
    if (lost_) return;
    // Discard what has arrived so far (bounded, so a flood cannot hold the door here).
    for (int i = 0; i < 64 && !lost_; ++i) {
      if (!Fill()) break;
      pending_.clear();
      pos_ = 0;
    }
    if (isatty(in_fd_)) tcflush(in_fd_, TCIFLUSH);
  }
  void PurgeOutput() override {
    if (isatty(out_fd_)) tcflush(out_fd_, TCOFLUSH);
  }
  void FlushOutput() override {
    if (!lost_ && isatty(out_fd_)) tcdrain(out_fd_);
  }

  void SetDtr(bool raise) override {
    if (raise || lost_) return;
    // Hang up. A socket is shut down; other descriptors are pointed at /dev/null, so their
    // numbers stay taken and nothing can later write to the caller's stream by accident.
    lost_ = true;
    for (int fd : {in_fd_, out_fd_}) {
      if (IsSocket(fd)) {
        shutdown(fd, SHUT_RDWR);
      } else {
        int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null_fd >= 0) {
          dup2(null_fd, fd);
          close(null_fd);
        }
      }
    }
  }

  std::string DriverInfo() override {
    return kind_ == ConnectionKind::kSocket
               ? (telnet_ ? "Plim Socket Connection (telnet)" : "Plim Socket Connection")
               : "Plim Stdio Connection";
  }
  void SetSpeed(std::uint32_t, bool) override {}

  ChildStreams ForChild() const override {
    ChildStreams c;
    c.in_fd = in_fd_;
    c.out_fd = out_fd_;
    c.telnet = telnet_;
    return c;
  }

 private:
  void RestoreTerminal() {
    if (raw_set_) tcsetattr(in_fd_, TCSANOW, &saved_termios_);
    raw_set_ = false;
  }

  // Reads what is available without blocking; false when nothing was read.
  bool Fill() {
    pollfd p{in_fd_, POLLIN, 0};
    int r = poll(&p, 1, 0);
    if (r < 0) return false;
    if (r == 0) return false;
    if (p.revents & POLLNVAL) {
      lost_ = true;
      return false;
    }
    if (!(p.revents & POLLIN)) {
      if (p.revents & (POLLHUP | POLLERR)) lost_ = true;
      return false;
    }
    char buf[4096];
    ssize_t n = read(in_fd_, buf, sizeof(buf));
    if (n == 0) {
      lost_ = true;
      return false;
    }
    if (n < 0) {
      if (!Interrupted(errno) && !WouldBlock(errno)) lost_ = true;  // EIO: PTY gone
      return false;
    }
    if (telnet_)
      telnet_filter_.Filter(buf, static_cast<std::size_t>(n), pending_);
    else
      pending_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  ConnectionKind kind_;
  int in_fd_;
  int out_fd_;
  bool telnet_;
  bool open_ = false;
  bool lost_ = false;
  bool raw_set_ = false;
  termios saved_termios_{};
  std::string pending_;
  std::size_t pos_ = 0;
  TelnetInputFilter telnet_filter_;
};

class NoConnection : public Connection {
 public:
  ConnectionKind kind() const override { return ConnectionKind::kNone; }
  Status Initialize() override { return Status::Ok(); }
  void Deinitialize() override {}
  bool Carrier() override { return true; }
  bool DataReady() override { return false; }
  void Send(std::string_view) override {}
  int Receive() override { return -1; }
  void PurgeInput() override {}
  void PurgeOutput() override {}
  void FlushOutput() override {}
  void SetDtr(bool) override {}
  std::string DriverInfo() override { return "Plim Local Session"; }
  void SetSpeed(std::uint32_t, bool) override {}
  ChildStreams ForChild() const override { return {}; }
};

}  // namespace

std::unique_ptr<Connection> MakeNoConnection() {
  return std::make_unique<NoConnection>();
}

std::unique_ptr<Connection> MakeStdioConnection(int in_fd, int out_fd, bool telnet) {
  return std::make_unique<StreamConnection>(ConnectionKind::kStdio, in_fd, out_fd, telnet);
}

bool IsOpenSocket(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

std::unique_ptr<Connection> MakeSocketConnection(int fd, bool telnet) {
  return std::make_unique<StreamConnection>(ConnectionKind::kSocket, fd, fd, telnet);
}

}  // namespace plim
