/*
 * Merges three sources into one request: the caller's port gives the device, the drop file's line
 * may replace it or add a descriptor, and the settings decide the kind unless they say auto.
 */
#include "doorenv/connection_request.h"

#include <string>

namespace plim {

ConnectionRequest MakeConnectionRequest(const DoorUser& user, const LineChoice& line,
                                        const ConnectionConfig& config) {
  ConnectionRequest r;
  r.local_mode = user.local_mode || line.kind == LineKind::kLocal;
  r.com_port = user.com_port;
  r.serial_device = config.DeviceForPort(user.com_port);
  r.choice = config.choice;
  bool telnet_default = false;
  switch (line.kind) {
    case LineKind::kFromSettings:
    case LineKind::kLocal:
      break;
    case LineKind::kStdio:
      if (r.choice == ConnectionChoice::kAuto) r.choice = ConnectionChoice::kStdio;
      break;
    case LineKind::kSocket:
      // Stored even when the settings force another kind; only the kind itself yields to them.
      r.socket_fd = line.descriptor;
      telnet_default = line.telnet;
      if (r.choice == ConnectionChoice::kAuto) r.choice = ConnectionChoice::kSocket;
      break;
    case LineKind::kSerial:
      // An inherited serial descriptor: reopening /dev/fd/<n> opens the same device.
      r.serial_device = "/dev/fd/" + std::to_string(line.descriptor);
      if (r.choice == ConnectionChoice::kAuto) r.choice = ConnectionChoice::kSerial;
      break;
  }
  // A negative setting means unset; 0 turns telnet off even for a socket.
  r.telnet = config.telnet >= 0 ? config.telnet != 0 : telnet_default;
  return r;
}

}  // namespace plim
