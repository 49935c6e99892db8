// The sysop's keyboard: the terminal the door runs on, in raw mode, decoded to PC keys. A
// lone ESC is given once no further byte has come for 50 ms.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/keyboard.h"

namespace plim {
namespace {

// The steady clock never goes back, so setting the system time cannot stretch or cut short the
// wait after an ESC.
std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(int fd, const termios& saved, bool owns_fd) : fd_(fd), saved_(saved), owns_fd_(owns_fd) {}
  ~TerminalKeyboard() override {
    // The terminal settings go back before the close, since tcsetattr needs the descriptor still
    // open.
    tcsetattr(fd_, TCSANOW, &saved_);
    if (owns_fd_) close(fd_);
  }

  bool KeyPressed() override {
    Poll();
    return pos_ < keys_.size();
  }
  std::uint8_t ReadKey() override {
    if (!KeyPressed()) return 0;
    const auto k = static_cast<std::uint8_t>(keys_[pos_++]);
    // pos_ marks the next unread byte; the string is emptied only once all of it is read, so no
    // read shifts the rest.
    if (pos_ == keys_.size()) {
      keys_.clear();
      pos_ = 0;
    }
    return k;
  }

 private:
  void Poll() {
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      char buf[64];
      ssize_t n = read(fd_, buf, sizeof(buf));
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) decoder_.Feed(static_cast<std::uint8_t>(buf[i]), keys_);
      last_byte_ms_ = NowMs();
    }
    // Time is only looked at when a caller asks for a key. With the last byte at 1000 ms, a call
    // at 1049 leaves the ESC pending and one at 1050 flushes it.
    if (decoder_.pending() && NowMs() - last_byte_ms_ >= 50) decoder_.Flush(keys_);
  }

  int fd_;
  termios saved_;
  bool owns_fd_;
  KeySequenceDecoder decoder_;
  std::string keys_;
  std::size_t pos_ = 0;
  std::int64_t last_byte_ms_ = 0;
};

std::unique_ptr<Keyboard> MakeRawKeyboard(int fd, bool owns_fd) {
  termios saved{};
  if (fd < 0 || !isatty(fd) || tcgetattr(fd, &saved) != 0) return nullptr;
  termios raw = saved;
  // With ICRNL off, Enter arrives as 13 and not 10; with ISIG off below, Ctrl+C arrives as byte 3
  // and raises no signal.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  // VMIN and VTIME both 0 make read return at once even with nothing waiting.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) return nullptr;
  return std::make_unique<TerminalKeyboard>(fd, saved, owns_fd);
}

}  // namespace

std::unique_ptr<Keyboard> MakeTerminalKeyboard(int fd) {
  return MakeRawKeyboard(fd, false);
}

std::unique_ptr<Keyboard> MakeTerminalKeyboardForPath(const std::string& path) {
  if (path.empty()) return nullptr;
  int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto k = MakeRawKeyboard(fd, true);
  // Without a keyboard object nobody else owns the descriptor, so it is closed here.
  if (!k) close(fd);
  return k;
}

}  // namespace plim
