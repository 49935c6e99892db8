/*
 * Checks what MakeDoorServices builds from a connection configuration and a request. The request's
 * local_mode, com_port and socket_fd decide between no connection, standard input and output, and
 * an inherited socket; the configuration text adds the sysop's view and the telnet setting. The
 * result comes back wrapped in a status, so a test asserts ok() before it dereferences the
 * services.
 */
#include "terminal/door_services.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace plim::test {
namespace {

TEST(DoorServicesTest, LocalSessionHasNoConnection) {
  ConnectionRequest request;
  request.local_mode = true;
  auto services = MakeDoorServices(ConnectionConfig{}, request);
  ASSERT_TRUE(services.ok());
  EXPECT_EQ((*services)->connection->kind(), ConnectionKind::kNone);
  EXPECT_NE((*services)->keyboard, nullptr);
}

TEST(DoorServicesTest, RemoteStdioRendersOnlyToTheNamedFile) {
  TempDir dir;
  ConnectionConfig config = ParseConnectionConfig("LocalConsole=" + dir.Sub("screen.txt") + "\n");
  ConnectionRequest request;
  request.com_port = 1;
  auto services = MakeDoorServices(config, request);
  ASSERT_TRUE(services.ok());
  EXPECT_EQ((*services)->connection->kind(), ConnectionKind::kStdio);
  ASSERT_NE((*services)->view, nullptr);
  (*services)->console->PutText("sysop sees this");
  (*services)->console->Flush();
  // The services are destroyed before the file is read, so the check sees what is left on disk
  // once the door is gone.
  services->reset();
  EXPECT_NE(dir.Read("screen.txt").find("sysop sees this"), std::string::npos);
}

TEST(DoorServicesTest, RemoteWithoutLocalConsoleRendersNowhere) {
  ConnectionRequest request;
  request.com_port = 1;
  auto services = MakeDoorServices(ConnectionConfig{}, request);
  ASSERT_TRUE(services.ok());
  EXPECT_EQ((*services)->view, nullptr);
}

TEST(DoorServicesTest, InheritedSocketDefaultsToTelnet) {
  // A socket pair gives the test a real open socket without a network. Both service sets below are
  // built on sv[0], so it has to stay open until the second one has been made.
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  ConnectionRequest request;
  request.com_port = 1;
  request.socket_fd = sv[0];
  auto services = MakeDoorServices(ConnectionConfig{}, request);
  ASSERT_TRUE(services.ok());
  EXPECT_EQ((*services)->connection->kind(), ConnectionKind::kSocket);
  EXPECT_TRUE((*services)->connection->ForChild().telnet);
  auto plain = MakeDoorServices(ParseConnectionConfig("Telnet=no\n"), request);
  ASSERT_TRUE(plain.ok());
  EXPECT_FALSE((*plain)->connection->ForChild().telnet);
  ::close(sv[0]);
  ::close(sv[1]);
}

// A handle that is not an open socket is no line: the door says so instead of treating
// it as a serial port it cannot initialise.
TEST(DoorServicesTest, HandleThatIsNoSocketIsRefused) {
  ConnectionRequest request;
  request.com_port = 1;
  // The number must not be an open descriptor in the test process, and the error text has to quote
  // it.
  request.socket_fd = 977;
  auto services = MakeDoorServices(ConnectionConfig{}, request);
  ASSERT_FALSE(services.ok());
  EXPECT_NE(services.status().ToString().find("descriptor 977 is not an open socket"), std::string::npos);
}

}  // namespace
}  // namespace plim::test
