/*
 * Drives the line to the caller over a local socket pair: the test plays the caller on one end
 * while a connection object works the other. Covered are plain and telnet transfer, loss of
 * carrier, hand-over of the line to a child program and the choice of connection kind. Initialize
 * comes before any traffic, and Deinitialize gives the line up without closing it.
 */
#include "platform/connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include "platform/connection_factory.h"
#include "platform/signal_hangup.h"

namespace plim {
namespace {

// Index 0 is the door's end and index 1 the caller's; the destructor closes whichever is still
// open.
class SocketPair {
 public:
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  ~SocketPair() {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  int door() const { return fds_[0]; }
  void Write(const std::string& s) {
    ASSERT_EQ(write(fds_[1], s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  // Waits while the line is open and quiet, and gives an empty string at end of file.
  std::string Read() {
    char buf[256];
    ssize_t n = read(fds_[1], buf, sizeof(buf));
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
  }
  void CloseCaller() {
    close(fds_[1]);
    // Keeps the destructor from closing a number that may by then belong to another descriptor.
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

std::string ReadAll(Connection& c) {
  std::string s;
  // Receive gives bytes as 0 to 255, so 0xFF is data and only a negative value ends the loop.
  for (int b = c.Receive(); b >= 0; b = c.Receive()) s.push_back(static_cast<char>(b));
  return s;
}

TEST(StreamConnectionTest, SendsAndReceives) {
  SocketPair p;
  auto c = MakeSocketConnection(p.door(), false);
  ASSERT_TRUE(c->Initialize().ok());
  EXPECT_FALSE(c->DataReady());
  EXPECT_EQ(c->Receive(), -1);
  p.Write("hi\xFF");
  EXPECT_TRUE(c->DataReady());
  EXPECT_EQ(ReadAll(*c), "hi\xFF");
  c->Send("out\xFF");
  EXPECT_EQ(p.Read(), "out\xFF");
  EXPECT_TRUE(c->Carrier());
}

TEST(StreamConnectionTest, TelnetDoublesIacOutAndStripsCommandsIn) {
  SocketPair p;
  auto c = MakeSocketConnection(p.door(), true);
  ASSERT_TRUE(c->Initialize().ok());
  // The literal is split because a b straight after \xFF would be read as part of the hex escape.
  c->Send(
      "a\xFF"
      "b");
  EXPECT_EQ(p.Read(),
            "a\xFF\xFF"
            "b");
  // IAC WILL ECHO, IAC IAC, IAC SB ... IAC SE, IAC NOP, split across writes.
  p.Write("x\xFF\xFB\x01y\xFF\xFF");
  p.Write(
      "z\xFF\xFA\x18\x01"
      "xterm\xFF");
  p.Write(
      "\xF0"
      "w\xFF\xF1!");
  std::string got;
  for (int i = 0; i < 3; ++i) got += ReadAll(*c);
  // The three-byte WILL command, the xterm subnegotiation and the NOP vanish, and the doubled 0xFF
  // becomes one.
  EXPECT_EQ(got, "xy\xFFzw!");
}

TEST(StreamConnectionTest, EndOfFileIsCarrierLossForGood) {
  SocketPair p;
  auto c = MakeStdioConnection(p.door(), p.door(), false);
  ASSERT_TRUE(c->Initialize().ok());
  p.Write("k");
  p.CloseCaller();
  // A byte sent before the close is still delivered; the loss shows after it.
  EXPECT_EQ(c->Receive(), 'k');
  EXPECT_FALSE(c->Carrier());
  EXPECT_FALSE(c->Carrier());
  c->Send("nobody listens");  // EPIPE: no crash, no signal
  EXPECT_FALSE(c->Carrier());
}

TEST(StreamConnectionTest, ReleasedLineKeepsItsInputForTheChild) {
  SocketPair p;
  auto c = MakeStdioConnection(p.door(), p.door(), false);
  ASSERT_TRUE(c->Initialize().ok());
  c->Deinitialize();
  p.Write("for the child");
  EXPECT_TRUE(c->Carrier());
  // Neither check may take a byte off the line: the raw read below must still find all 13.
  EXPECT_FALSE(c->DataReady());
  char buf[32];
  EXPECT_EQ(read(p.door(), buf, sizeof(buf)), 13);
  EXPECT_EQ(c->ForChild().in_fd, p.door());
  EXPECT_EQ(c->ForChild().out_fd, p.door());
}

TEST(StreamConnectionTest, LoweringDtrHangsUp) {
  SocketPair p;
  auto c = MakeSocketConnection(p.door(), false);
  ASSERT_TRUE(c->Initialize().ok());
  c->SetDtr(false);
  EXPECT_FALSE(c->Carrier());
  EXPECT_EQ(p.Read(), "");  // the caller sees end of file
}

TEST(StreamConnectionTest, PurgeInputDropsWhatArrived) {
  SocketPair p;
  auto c = MakeSocketConnection(p.door(), false);
  ASSERT_TRUE(c->Initialize().ok());
  p.Write("junk");
  c->PurgeInput();
  EXPECT_FALSE(c->DataReady());
}

TEST(NoConnectionTest, AlwaysCarrierNeverData) {
  auto c = MakeNoConnection();
  EXPECT_TRUE(c->Initialize().ok());
  EXPECT_TRUE(c->Carrier());
  EXPECT_FALSE(c->DataReady());
  EXPECT_EQ(c->ForChild().in_fd, -1);
}

TEST(SerialConnectionTest, MissingDeviceFails) {
  EXPECT_FALSE(MakeSerialConnection("/nonexistent/ttyS9").ok());
}

struct KindCase {
  ConnectionRequest request;
  ConnectionKind kind;
};

TEST(ConnectionFactoryTest, PicksTheKind) {
  ConnectionRequest local;
  local.local_mode = true;
  local.com_port = 1;
  ConnectionRequest stdio;
  stdio.com_port = 1;
  ConnectionRequest socket = stdio;
  socket.socket_fd = 7;
  ConnectionRequest serial = stdio;
  serial.serial_device = "/dev/ttyS0";
  ConnectionRequest forced = socket;
  // The socket handle 7 is still set, yet the explicit choice wins.
  forced.choice = ConnectionChoice::kStdio;
  for (const KindCase& k :
       {KindCase{local, ConnectionKind::kNone}, KindCase{stdio, ConnectionKind::kStdio},
        KindCase{socket, ConnectionKind::kSocket}, KindCase{serial, ConnectionKind::kSerial},
        KindCase{forced, ConnectionKind::kStdio}})
    EXPECT_EQ(ResolveConnectionKind(k.request), k.kind);
  ConnectionRequest no_handle = stdio;
  no_handle.choice = ConnectionChoice::kSocket;
  // Asking for a socket without a handle is an error, with no fall back to stdio.
  EXPECT_FALSE(MakeConnection(no_handle).ok());
}

}  // namespace
}  // namespace plim
