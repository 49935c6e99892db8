// Choosing the caller's connection at start-up. The kind comes from plim.ini (see
// config/connection_config.h); "auto" picks: none for a local session, the inherited socket
// when the drop file named one (DOOR32.SYS), a serial device when one is configured for the
// port, else stdio.
#pragma once

#include <memory>
#include <string>

#include "platform/connection.h"
#include "platform/status.h"

namespace plim {

enum class ConnectionChoice { kAuto, kNone, kStdio, kSocket, kSerial };

struct ConnectionRequest {
  ConnectionChoice choice = ConnectionChoice::kAuto;
  bool local_mode = false;    // a local session: always none
  int com_port = 0;           // 1 = COM1; 0 = none
  int socket_fd = -1;         // inherited socket handle from the drop file, -1 if none
  std::string serial_device;  // device for the port; empty: /dev/ttyS<com_port - 1>
  bool telnet = false;        // the stream carries raw telnet framing
};

// The connection to use; fails for a serial device that cannot be opened or a socket
// choice without a handle.
Result<std::unique_ptr<Connection>> MakeConnection(const ConnectionRequest& request);

// The descriptor is open and a socket (a DOOR32.SYS handle the BBS left open for the door).
bool IsOpenSocket(int fd);

// The kind MakeConnection picks for the request (for reports and tests).
ConnectionKind ResolveConnectionKind(const ConnectionRequest& request);

}  // namespace plim
