// The serial connection: a real serial device (a modem or a virtual-modem device). termios
// for speed and 8N1 raw format, TIOCMGET for carrier detect, TIOCMBIC/TIOCMBIS for DTR,
// tcflush for purges and tcdrain for flush. Deinitialize closes the device so an external
// program can open it by name; Initialize opens it again.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/connection.h"

namespace plim {
namespace {

speed_t TermiosSpeed(std::uint32_t baud) {
  if (baud <= 300) return B300;
  if (baud <= 600) return B600;
  if (baud <= 1200) return B1200;
  if (baud <= 2400) return B2400;
  if (baud <= 4800) return B4800;
  if (baud <= 9600) return B9600;
  if (baud <= 19200) return B19200;
  if (baud <= 38400) return B38400;
  if (baud <= 57600) return B57600;
  return B115200;
}

class SerialConnection : public Connection {
 public:
  explicit SerialConnection(std::string device) : device_(std::move(device)) {}
  ~SerialConnection() override { CloseDevice(); }

  Status Open() {
    fd_ = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return Status::FromErrno(errno, "open " + device_);
    termios t{};
    if (tcgetattr(fd_, &t) == 0) {
      cfmakeraw(&t);
      t.c_cflag |= CLOCAL | CREAD;  // carrier is read with TIOCMGET, not by the line discipline
      t.c_cflag |= CRTSCTS;         // modems use hardware flow control
      tcsetattr(fd_, TCSANOW, &t);
    }
    return Status::Ok();
  }

  ConnectionKind kind() const override { return ConnectionKind::kSerial; }
  Status Initialize() override { return fd_ >= 0 ? Status::Ok() : Open(); }
  void Deinitialize() override { CloseDevice(); }

  bool Carrier() override {
    // Released to a child program, the line is the child's: it is not looked at.
    if (fd_ < 0) return true;
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) return true;  // a device without modem lines
    return (bits & TIOCM_CD) != 0;
  }
  bool DataReady() override {
    if (have_byte_) return true;
    if (fd_ < 0) return false;
    unsigned char b;
    if (read(fd_, &b, 1) == 1) {
      byte_ = b;
      have_byte_ = true;
    }
    return have_byte_;
  }
  int Receive() override {
    if (!DataReady()) return -1;
    have_byte_ = false;
    return byte_;
  }
  void Send(std::string_view bytes) override {
    std::size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
      ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && (WouldBlock(errno) || Interrupted(errno))) {
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, 100);
        if (!Carrier()) return;  // no carrier: the rest is dropped
        continue;
      }
      return;
    }
  }
  void PurgeInput() override {
    have_byte_ = false;
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
  }
  void PurgeOutput() override {
    if (fd_ >= 0) tcflush(fd_, TCOFLUSH);
  }
  void FlushOutput() override {
    if (fd_ >= 0) tcdrain(fd_);
  }
  void SetDtr(bool raise) override {
    if (fd_ < 0) return;
    int bit = TIOCM_DTR;
    ioctl(fd_, raise ? TIOCMBIS : TIOCMBIC, &bit);
  }
  std::string DriverInfo() override { return "Plim Serial Connection " + device_; }
  void SetSpeed(std::uint32_t baud, bool) override {
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return;
    cfsetispeed(&t, TermiosSpeed(baud));
    cfsetospeed(&t, TermiosSpeed(baud));
    tcsetattr(fd_, TCSANOW, &t);
  }
  ChildStreams ForChild() const override {
    ChildStreams c;
    c.serial_device = device_;
    return c;
  }

 private:
  void CloseDevice() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  std::string device_;
  int fd_ = -1;
  bool have_byte_ = false;
  int byte_ = 0;
};

}  // namespace

Result<std::unique_ptr<Connection>> MakeSerialConnection(const std::string& device) {
  auto c = std::make_unique<SerialConnection>(device);
  Status s = c->Open();
  if (!s.ok()) return s;
  return std::unique_ptr<Connection>(std::move(c));
}

}  // namespace plim
