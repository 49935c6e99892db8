// What the drop file chose for the line, turned into the connection request.
#include "doorenv/connection_request.h"

#include <gtest/gtest.h>

namespace plim {
namespace {

// Combines the user, the line a drop file chose and the configured connection into a request, then
// resolves that request to a kind. A choice made in the settings wins; under the default one the
// drop file decides. If the drop file says nothing, the device configured for the caller's port is
// used, or standard input and output when there is none. A local session gets no connection, even
// with a socket at hand.
DoorUser Remote(int port) {
  DoorUser u;
  u.local_mode = false;
  u.com_port = static_cast<std::uint8_t>(port);
  return u;
}

TEST(ConnectionRequestTest, DropFileChoiceUnderAuto) {
  ConnectionConfig config;
  struct Case {
    LineChoice line;
    ConnectionKind kind;
    int fd;
    bool telnet;
  } cases[] = {
      {{LineKind::kSocket, 7, true}, ConnectionKind::kSocket, 7, true},
      {{LineKind::kStdio, -1, false}, ConnectionKind::kStdio, -1, false},
      {{LineKind::kFromSettings, -1, false}, ConnectionKind::kStdio, -1, false},
      {{LineKind::kSerial, 4, false}, ConnectionKind::kSerial, -1, false},
  };
  for (const auto& c : cases) {
    ConnectionRequest r = MakeConnectionRequest(Remote(1), c.line, config);
    EXPECT_EQ(ResolveConnectionKind(r), c.kind);
    EXPECT_EQ(r.socket_fd, c.fd);
    EXPECT_EQ(r.telnet, c.telnet);
  }
  // A serial line's descriptor is handed on as a device path, 4 as /dev/fd/4, while socket_fd
  // stays -1.
  ConnectionRequest serial = MakeConnectionRequest(Remote(4), {LineKind::kSerial, 4, false}, config);
  EXPECT_EQ(serial.serial_device, "/dev/fd/4");
}

TEST(ConnectionRequestTest, LocalSessionHasNoConnection) {
  ConnectionConfig config;
  DoorUser u = Remote(2);
  u.local_mode = true;
  EXPECT_EQ(ResolveConnectionKind(MakeConnectionRequest(u, {LineKind::kSocket, 5, true}, config)),
            ConnectionKind::kNone);
  EXPECT_EQ(ResolveConnectionKind(MakeConnectionRequest(Remote(0), {}, config)), ConnectionKind::kNone);
}

TEST(ConnectionRequestTest, SettingsWinOverTheDropFileWhenNotAuto) {
  ConnectionConfig config;
  config.choice = ConnectionChoice::kStdio;
  // 0 turns telnet off even though the drop file's line asks for it.
  config.telnet = 0;
  ConnectionRequest r = MakeConnectionRequest(Remote(1), {LineKind::kSocket, 7, true}, config);
  EXPECT_EQ(ResolveConnectionKind(r), ConnectionKind::kStdio);
  EXPECT_FALSE(r.telnet);
}

TEST(ConnectionRequestTest, ConfiguredDeviceForOlderDropFiles) {
  ConnectionConfig config;
  // Ports count from 1 and this list from 0, so port 2 finds its device at index 1.
  config.com_devices[1] = "/dev/ttyUSB0";  // ComDevice2
  ConnectionRequest r = MakeConnectionRequest(Remote(2), {}, config);
  EXPECT_EQ(ResolveConnectionKind(r), ConnectionKind::kSerial);
  EXPECT_EQ(r.serial_device, "/dev/ttyUSB0");
}

}  // namespace
}  // namespace plim
