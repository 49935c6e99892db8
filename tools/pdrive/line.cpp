/*
 * Supplies the pair of descriptors the transfer runs over, either the inherited 0 and 1 or one
 * serial device used in both directions. The two open functions are the way in, and callers see
 * only the Line interface. RawMode members tie the terminal mode to the life of the line object,
 * so the line must outlive the relay that uses its descriptors.
 */
#include "line.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/status.h"

namespace plim::pdrive {

namespace {

// Raw mode for a terminal descriptor for the life of the object.
class RawMode {
 public:
  explicit RawMode(int fd) : fd_(fd) {
    if (::isatty(fd) && ::tcgetattr(fd, &saved_) == 0) {
      termios raw = saved_;
      ::cfmakeraw(&raw);
      // Only a change that took effect marks the guard active, so the destructor leaves pipes,
      // sockets and failed attempts alone.
      if (::tcsetattr(fd, TCSANOW, &raw) == 0) active_ = true;
    }
  }
  ~RawMode() {
    // TCSADRAIN lets output already written go out before the mode changes.
    if (active_) (void)::tcsetattr(fd_, TCSADRAIN, &saved_);
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

class InheritedLine : public Line {
 public:
  // When 0 and 1 are both terminals only 0 is switched; the -1 makes the second guard idle,
  // because isatty fails on it.
  InheritedLine() : raw_in_(0), raw_out_(::isatty(0) && ::isatty(1) ? -1 : 1) {}
  int in_fd() const override { return 0; }
  int out_fd() const override { return 1; }

 private:
  RawMode raw_in_;
  RawMode raw_out_;
};

speed_t SpeedCode(unsigned baud) {
  switch (baud) {
    case 300:
      return B300;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      // Zero means no matching code, as for 14400; OpenSerialLine then keeps the device's current
      // speed.
      return 0;
  }
}

class SerialLine : public Line {
 public:
  explicit SerialLine(int fd) : fd_(fd), raw_(fd) {}
  ~SerialLine() override { ::close(fd_); }
  int in_fd() const override { return fd_; }
  int out_fd() const override { return fd_; }

 private:
  int fd_;
  RawMode raw_;
};

}  // namespace

std::unique_ptr<Line> OpenInheritedLine() {
  return std::make_unique<InheritedLine>();
}

std::unique_ptr<Line> OpenSerialLine(const std::string& device, unsigned baud, std::string& error) {
  // O_NOCTTY keeps the device from becoming the process's controlling terminal.
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = Status::FromErrno(errno, device).ToString();
    return nullptr;
  }
  termios t{};
  if (::tcgetattr(fd, &t) == 0) {
    ::cfmakeraw(&t);
    t.c_cflag |= CREAD | CS8 | CRTSCTS;
    if (speed_t s = SpeedCode(baud)) {
      ::cfsetispeed(&t, s);
      ::cfsetospeed(&t, s);
    }
    (void)::tcsetattr(fd, TCSANOW, &t);
  }
  return std::make_unique<SerialLine>(fd);
}

}  // namespace plim::pdrive
