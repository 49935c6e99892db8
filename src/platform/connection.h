// Connection: the caller's line, in place of the resident serial driver. The door's port
// calls (initialise, deinitialise, status with carrier and data-ready, send with wait,
// receive, purge input and output, flush output, DTR, driver information, set speed) are one
// interface with four implementations:
//   stdio  - the caller on standard input/output (a PTY or a socketpair the BBS relays);
//   socket - an inherited, connected socket descriptor (DOOR32.SYS), optionally telnet:
//            output doubles 0xFF, input drops telnet commands;
//   serial - a serial device (termios speed, TIOCMGET carrier, TIOCMBIC/TIOCMBIS DTR);
//   none   - a local session: nothing reaches anything, carrier always present.
// Carrier on stdio and socket is "the stream is open": end of file, POLLHUP, EPIPE or EIO
// mean carrier lost, and it stays lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace plim {

enum class ConnectionKind { kNone, kStdio, kSocket, kSerial };

// How an external program (archiver, transfer driver, shell) reaches the caller while the
// door has released the line: these descriptors become its standard input and output.
struct ChildStreams {
  int in_fd = -1;  // -1: no descriptor (local session)
  int out_fd = -1;
  bool telnet = false;        // the stream carries raw telnet framing
  std::string serial_device;  // non-empty: a serial line the program opens by this name
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual ConnectionKind kind() const = 0;

  // Takes the line (driver function 04h); not ok when there is no line to take.
  virtual Status Initialize() = 0;
  // Releases it (05h); the descriptors stay open for a child program.
  virtual void Deinitialize() = 0;
  // Carrier detect (03h, AL bit 7). Once lost on a stream, stays lost.
  virtual bool Carrier() = 0;
  // A received byte is waiting (03h, AH bit 0). Never blocks.
  virtual bool DataReady() = 0;
  // Sends every byte, waiting for room (01h per byte, one write where possible). A lost
  // line drops the rest and marks carrier lost.
  virtual void Send(std::string_view bytes) = 0;
  // One received byte, or -1 when none is waiting (02h after 03h). Never blocks.
  virtual int Receive() = 0;
  virtual void PurgeInput() = 0;
  virtual void PurgeOutput() = 0;
  // Returns when the output is sent (08h).
  virtual void FlushOutput() = 0;
  // Raises or lowers DTR (06h). Lowering DTR on a stream hangs up: it is shut down.
  virtual void SetDtr(bool raise) = 0;
  // The driver's identification text (1Bh).
  virtual std::string DriverInfo() = 0;
  // Line speed (00h); `bnu` picks the BNU speed column. Streams ignore it.
  virtual void SetSpeed(std::uint32_t baud, bool bnu) = 0;
  // The descriptors for a child program's standard input and output.
  virtual ChildStreams ForChild() const = 0;
};

// The connection of a local session.
std::unique_ptr<Connection> MakeNoConnection();
// The caller on two descriptors (normally 0 and 1). The connection does not close them.
std::unique_ptr<Connection> MakeStdioConnection(int in_fd, int out_fd, bool telnet);
// An inherited connected socket. The connection does not close it, except to hang up.
std::unique_ptr<Connection> MakeSocketConnection(int fd, bool telnet);
// A serial device opened by name (e.g. /dev/ttyS0); fails if it cannot be opened.
Result<std::unique_ptr<Connection>> MakeSerialConnection(const std::string& device);

}  // namespace plim
