/*
 * Turns a start-up request into a connection in two steps: a kind is resolved from the request's
 * fields alone, then the matching maker is called. Descriptors are checked only in the second
 * step.
 */
#include "platform/connection_factory.h"

namespace plim {

ConnectionKind ResolveConnectionKind(const ConnectionRequest& r) {
  // Tested before the choice, so even an explicit socket or serial choice gives none when com_port
  // is 0.
  if (r.local_mode || r.com_port <= 0) return ConnectionKind::kNone;
  switch (r.choice) {
    case ConnectionChoice::kNone:
      return ConnectionKind::kNone;
    case ConnectionChoice::kStdio:
      return ConnectionKind::kStdio;
    case ConnectionChoice::kSocket:
      return ConnectionKind::kSocket;
    case ConnectionChoice::kSerial:
      return ConnectionKind::kSerial;
    case ConnectionChoice::kAuto:
      break;
  }
  if (r.socket_fd >= 0) return ConnectionKind::kSocket;
  if (!r.serial_device.empty()) return ConnectionKind::kSerial;
  return ConnectionKind::kStdio;
}

Result<std::unique_ptr<Connection>> MakeConnection(const ConnectionRequest& r) {
  switch (ResolveConnectionKind(r)) {
    case ConnectionKind::kNone:
      return MakeNoConnection();
    case ConnectionKind::kStdio:
      return MakeStdioConnection(0, 1, r.telnet);
    case ConnectionKind::kSocket:
      // Only an explicit choice gets here; auto needs a handle.
      if (r.socket_fd < 0) return Status::Invalid("socket connection chosen but no socket handle given");
      if (!IsOpenSocket(r.socket_fd))
        return Status::NotFound("descriptor " + std::to_string(r.socket_fd) + " is not an open socket");
      return MakeSocketConnection(r.socket_fd, r.telnet);
    case ConnectionKind::kSerial: {
      std::string device = r.serial_device;
      // com_port is at least 1 here, since the resolver gives none otherwise; 2 gives /dev/ttyS1.
      if (device.empty()) device = "/dev/ttyS" + std::to_string(r.com_port - 1);
      return MakeSerialConnection(device);
    }
  }
  return MakeNoConnection();
}

}  // namespace plim
