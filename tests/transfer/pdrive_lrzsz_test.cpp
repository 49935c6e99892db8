// The transfer driver adapter (plim-pdrive) against real lrzsz programs on the other end of
// the line, as a caller's terminal program would run them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "lrzsz_link.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

const std::string kAdapter = std::string(PLIM_BUILD_DIR) + "/plim-pdrive";

// Bytes that exercise every escape: 0xFF (telnet IAC), 0x18 (CAN), XON/XOFF, NULs.
std::string TestBytes(std::size_t size, std::uint32_t seed) {
  std::string s(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = static_cast<char>(i % 7 == 0 ? 0xFF : i % 11 == 0 ? 0x18 : x & 0xFF);
  }
  return s;
}

class PdriveLrzszTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsRegularFile(kAdapter)) GTEST_SKIP() << "plim-pdrive is not built at " << kAdapter;
    if (!FindProgramOnPath(HostFileSystem(), "sz") || !FindProgramOnPath(HostFileSystem(), "rz"))
      GTEST_SKIP() << "lrzsz (sz, rz) is not installed";
    ASSERT_TRUE(MakeDirectories(dir_.Sub("door")).ok());
    ASSERT_TRUE(MakeDirectories(dir_.Sub("caller")).ok());
  }
  // The adapter runs in the door's directory with the door's command tail.
  test::LinkedProgram Adapter(const std::string& tail) {
    test::LinkedProgram p{{kAdapter}, dir_.Sub("door")};
    for (auto& a : SplitCommandTail(tail)) p.argv.push_back(a);
    return p;
  }
  test::LinkedProgram Caller(const std::string& command) {
    return {SplitCommandTail(command), dir_.Sub("caller")};
  }
  std::string DoorDirArg() const {
    std::string d = dir_.Sub("door") + "\\";
    for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return d;
  }
  test::TempDir dir_;
};

TEST_F(PdriveLrzszTest, SendsToRealReceivers) {
  struct Case {
    const char* protocol;
    const char* receiver;
    bool batch;
  } cases[] = {
      {"/Z", "rz -b", true},
      {"/Y", "rz --ymodem -b", true},
      {"/G", "rz --ymodem -b", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocol);
    const std::string a = TestBytes(70000, 1), b = TestBytes(1500, 2);
    dir_.Write("door/BBS.QWK", a);
    dir_.Write("door/bbs2.qwk", b);
    dir_.Write("door/BATCH.LST", "BBS.QWK\r\nBBS2.QWK\r\n");
    auto r = test::RunLinked(Adapter(std::string("/B19200 /C1 /D2 ") + c.protocol + " /L=BATCH.LST /S "),
                             Caller(c.receiver), {});
    EXPECT_FALSE(r.safety_kill);
    EXPECT_EQ(r.first_status, 0);
    EXPECT_EQ(r.second_status, 0);
    EXPECT_EQ(dir_.Read("caller/BBS.QWK"), a);
    EXPECT_EQ(dir_.Read("caller/bbs2.qwk"), b);
    ASSERT_TRUE(RemoveFile(dir_.Sub("caller/BBS.QWK")).ok());
    ASSERT_TRUE(RemoveFile(dir_.Sub("caller/bbs2.qwk")).ok());
  }
}

// Xmodem carries no length: the receiver's file is the data padded with SUB (0x1A) to a
// whole block.
void ExpectXmodemCopy(const std::string& got, const std::string& sent) {
  ASSERT_GE(got.size(), sent.size());
  EXPECT_LT(got.size() - sent.size(), 1024u);
  EXPECT_EQ(got.substr(0, sent.size()), sent);
  EXPECT_EQ(got.substr(sent.size()), std::string(got.size() - sent.size(), '\x1A'));
}

TEST_F(PdriveLrzszTest, SendsByXmodemAndXmodem1k) {
  for (const char* protocol : {"/X", "/K"}) {
    SCOPED_TRACE(protocol);
    const std::string a = TestBytes(20000, 3);
    dir_.Write("door/BBS.QWK", a);
    auto r = test::RunLinked(Adapter(std::string("/B19200 /C1 /D2 ") + protocol + " /F=bbs.qwk /S "),
                             Caller("rz --xmodem -c -b got.qwk"), {});
    EXPECT_FALSE(r.safety_kill);
    EXPECT_EQ(r.first_status, 0);
    EXPECT_EQ(r.second_status, 0);
    ExpectXmodemCopy(dir_.Read("caller/got.qwk"), a);
    ASSERT_TRUE(RemoveFile(dir_.Sub("caller/got.qwk")).ok());
  }
}

// A caller whose program already has a file of the packet's name skips it; sz still ends
// with 0, but the caller did not get the packet, so the send must fail.
TEST_F(PdriveLrzszTest, FileTheCallerSkipsIsAFailedSend) {
  dir_.Write("door/BBS.QWK", TestBytes(5000, 8));
  dir_.Write("caller/BBS.QWK", "older packet");
  auto r = test::RunLinked(Adapter("/B19200 /C1 /D2 /Z /F=BBS.QWK /S "), Caller("rz -b"), {});
  EXPECT_FALSE(r.safety_kill);
  EXPECT_NE(r.first_status, 0);
  EXPECT_EQ(dir_.Read("caller/BBS.QWK"), "older packet");
}

TEST_F(PdriveLrzszTest, ReceivesFromRealSenders) {
  struct Case {
    const char* protocol;
    const char* sender;
  } cases[] = {
      {"/Z", "sz -b BBS.REP extra.bin"},
      {"/Y", "sz --ymodem -b BBS.REP extra.bin"},
      {"/G", "sz --ymodem -b BBS.REP extra.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocol);
    const std::string a = TestBytes(50000, 4), b = TestBytes(333, 5);
    dir_.Write("caller/BBS.REP", a);
    dir_.Write("caller/extra.bin", b);
    auto r = test::RunLinked(Adapter(std::string("/B19200 /C1 /D2 ") + c.protocol + " /R=" + DoorDirArg()),
                             Caller(c.sender), {});
    EXPECT_FALSE(r.safety_kill);
    EXPECT_EQ(r.first_status, 0);
    EXPECT_EQ(r.second_status, 0);
    EXPECT_EQ(dir_.Read("door/BBS.REP"), a);
    EXPECT_EQ(dir_.Read("door/extra.bin"), b);
    ASSERT_TRUE(RemoveFile(dir_.Sub("door/BBS.REP")).ok());
    ASSERT_TRUE(RemoveFile(dir_.Sub("door/extra.bin")).ok());
  }
}

TEST_F(PdriveLrzszTest, ReceivesByXmodemUnderTheGivenName) {
  for (const char* sender : {"sz --xmodem -b up.rep", "sz --xmodem -k -b up.rep"}) {
    SCOPED_TRACE(sender);
    const std::string a = TestBytes(9000, 6);
    dir_.Write("caller/up.rep", a);
    auto r =
        test::RunLinked(Adapter("/B19200 /C1 /D2 /X /R=" + DoorDirArg() + " /N=BBS.REP"), Caller(sender), {});
    EXPECT_FALSE(r.safety_kill);
    EXPECT_EQ(r.first_status, 0);
    EXPECT_EQ(r.second_status, 0);
    ExpectXmodemCopy(dir_.Read("door/BBS.REP"), a);
    ASSERT_TRUE(RemoveFile(dir_.Sub("door/BBS.REP")).ok());
  }
}

TEST_F(PdriveLrzszTest, RestrictedReceiveRefusesPathsOutOfItsDirectory) {
  // The caller's sender offers "../x" and an absolute name (sz -f sends names as given).
  dir_.Write("caller/sub/keep.txt", "");
  dir_.Write("caller/x", "escape");
  auto up = test::RunLinked(Adapter("/B19200 /C1 /D2 /Z /R=" + DoorDirArg()),
                            {{"sz", "-f", "-b", "../x"}, dir_.Sub("caller/sub")}, {});
  EXPECT_FALSE(up.safety_kill);
  EXPECT_NE(up.first_status, 0);
  EXPECT_FALSE(PathExistsOnDisk(dir_.Sub("x")));
  EXPECT_TRUE(FindFiles(dir_.Sub("door"), "*").empty());

  const std::string absolute = dir_.Sub("caller/x");
  auto abs =
      test::RunLinked(Adapter("/B19200 /C1 /D2 /Z /R=" + DoorDirArg()), Caller("sz -f -b " + absolute), {});
  EXPECT_FALSE(abs.safety_kill);
  EXPECT_NE(abs.first_status, 0);  // nothing arrived
  EXPECT_EQ(dir_.Read("caller/x"), "escape");
  EXPECT_TRUE(FindFiles(dir_.Sub("door"), "*").empty());
}

TEST_F(PdriveLrzszTest, ReceiveNeverOverwritesAnExistingFile) {
  dir_.Write("door/BBS.REP", "the old reply");
  dir_.Write("caller/BBS.REP", TestBytes(5000, 7));
  auto r = test::RunLinked(Adapter("/B19200 /C1 /D2 /Z /R=" + DoorDirArg()), Caller("sz -b BBS.REP"), {});
  EXPECT_FALSE(r.safety_kill);
  EXPECT_NE(r.first_status, 0);
  EXPECT_EQ(dir_.Read("door/BBS.REP"), "the old reply");
}

TEST_F(PdriveLrzszTest, XmodemUploadOntoAnExistingNameIsRefusedAndTheSenderStopped) {
  dir_.Write("door/BBS.REP", "the old reply");
  dir_.Write("caller/up.rep", TestBytes(5000, 12));
  auto r = test::RunLinked(Adapter("/B19200 /C1 /D2 /X /R=" + DoorDirArg() + " /N=BBS.REP"),
                           Caller("sz --xmodem -b up.rep"), {});
  EXPECT_FALSE(r.safety_kill);
  EXPECT_NE(r.first_status, 0);
  EXPECT_NE(r.second_status, 0);
  EXPECT_EQ(dir_.Read("door/BBS.REP"), "the old reply");
}

TEST_F(PdriveLrzszTest, UploadCutMidwayLeavesNoPartialFile) {
  dir_.Write("door/keep.txt", "kept");
  dir_.Write("caller/BBS.REP", TestBytes(4 << 20, 13));
  test::LinkOptions cut;
  cut.relay = true;
  cut.cut_after_bytes = 300000;
  struct Case {
    const char* protocol;
    const char* sender;
  } cases[] = {{"/Z", "sz -b BBS.REP"}, {"/X", "sz --xmodem -b BBS.REP"}, {"/Y", "sz --ymodem -b BBS.REP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocol);
    auto r = test::RunLinked(
        Adapter(std::string("/B19200 /C1 /D2 ") + c.protocol + " /R=" + DoorDirArg() + " /N=BBS.REP /Q=20"),
        Caller(c.sender), cut);
    EXPECT_FALSE(r.safety_kill);
    EXPECT_NE(r.first_status, 0);
    auto left = FindFiles(dir_.Sub("door"), "*");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "keep.txt");
  }
}

TEST_F(PdriveLrzszTest, TelnetRelayCarriesFilesFullOfIac) {
  const std::string down = std::string(40000, '\xFF') + TestBytes(20000, 8);
  const std::string up = TestBytes(10000, 9) + std::string(30000, '\xFF');
  dir_.Write("door/BBS.QWK", down);
  dir_.Write("caller/BBS.REP", up);
  test::LinkOptions telnet;
  telnet.relay = true;
  telnet.telnet_to_first = true;

  auto sent = test::RunLinked(Adapter("/B19200 /C1 /D2 /Z /F=BBS.QWK /S /T"), Caller("rz -b"), telnet);
  EXPECT_FALSE(sent.safety_kill);
  EXPECT_EQ(sent.first_status, 0);
  EXPECT_EQ(sent.second_status, 0);
  EXPECT_GT(sent.telnet_commands_injected, 0);
  EXPECT_EQ(dir_.Read("caller/BBS.QWK"), down);

  auto received = test::RunLinked(Adapter("/B19200 /C1 /D2 /Z /R=" + DoorDirArg() + " /T"),
                                  Caller("sz -b BBS.REP"), telnet);
  EXPECT_FALSE(received.safety_kill);
  EXPECT_EQ(received.first_status, 0);
  EXPECT_EQ(received.second_status, 0);
  EXPECT_EQ(dir_.Read("door/BBS.REP"), up);

  ASSERT_TRUE(RemoveFile(dir_.Sub("caller/BBS.QWK")).ok());
  auto xmodem = test::RunLinked(Adapter("/B19200 /C1 /D2 /K /F=BBS.QWK /S /T"),
                                Caller("rz --xmodem -c -b BBS.QWK"), telnet);
  EXPECT_EQ(xmodem.first_status, 0);
  ExpectXmodemCopy(dir_.Read("caller/BBS.QWK"), down);
}

// A pseudo-terminal: the caller's end (master) and the line's end (slave), both
// close-on-exec so that only the program given each end holds it. -1s on failure.
struct PtyPair {
  int master = -1, slave = -1;
  std::string device;
};
PtyPair OpenPtyPair() {
  PtyPair p;
  p.master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (p.master < 0 || ::fcntl(p.master, F_SETFD, FD_CLOEXEC) != 0 || ::grantpt(p.master) != 0 ||
      ::unlockpt(p.master) != 0)
    return p;
  p.device = ::ptsname(p.master);
  p.slave = ::open(p.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  return p;
}

// A door run on a terminal line (a pseudo-terminal, as a telnet or ssh daemon gives it):
// the adapter puts the line into raw mode for the transfer and restores it afterwards.
TEST_F(PdriveLrzszTest, TerminalLineIsRawDuringTheTransferAndRestoredAfter) {
  auto [master, slave, device] = OpenPtyPair();
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  ASSERT_NE(before.c_oflag & OPOST, 0u);  // a fresh terminal line cooks its output

  std::string packet;
  for (int i = 0; i < 60000; ++i)
    packet += static_cast<char>(i % 3 == 0 ? '\n' : i % 5 == 0 ? '\r' : (i * 31) & 0xFF);
  dir_.Write("door/BBS.QWK", packet);
  int door = test::StartOnDescriptor(Adapter("/B19200 /C1 /D2 /Z /F=BBS.QWK /S /Q=20"), slave);
  // The caller's rz runs on pipes: both ends of a pseudo-terminal share one set of line
  // settings, and rz would change them too.
  int caller = test::StartOnDescriptor({{"sh", "-c", "cat | rz -b | cat"}, dir_.Sub("caller")}, master);
  EXPECT_EQ(test::WaitForProgram(door), 0);
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  ::close(slave);  // the line is gone: the caller's cat sees the end of it
  (void)test::WaitForProgram(caller);
  ::close(master);
  EXPECT_EQ(dir_.Read("caller/BBS.QWK"), packet);
}

// A serial line named with /P= (a pseudo-terminal stands in for the port): the adapter
// opens the device itself and the transfer goes over it, not over its standard streams.
TEST_F(PdriveLrzszTest, SerialDeviceNamedOnTheCommandLineCarriesTheTransfer) {
  // The line's end is held open so that the line stays up around the adapter's own open.
  auto [master, keep, device] = OpenPtyPair();
  ASSERT_GE(keep, 0);
  int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(devnull, 0);

  const std::string packet = TestBytes(50000, 11);
  dir_.Write("door/BBS.QWK", packet);
  int door = test::StartOnDescriptor(Adapter("/B38400 /C1 /D2 /Z /F=BBS.QWK /S /Q=20 /P=" + device), devnull);
  int caller = test::StartOnDescriptor({{"sh", "-c", "cat | rz -b | cat"}, dir_.Sub("caller")}, master);
  EXPECT_EQ(test::WaitForProgram(door), 0);
  ::close(keep);  // the line is gone: the caller's cat sees the end of it
  (void)test::WaitForProgram(caller);
  ::close(master);
  ::close(devnull);
  EXPECT_EQ(dir_.Read("caller/BBS.QWK"), packet);
}

TEST_F(PdriveLrzszTest, CallerHangingUpMidTransferFails) {
  dir_.Write("door/BBS.QWK", TestBytes(4 << 20, 10));
  test::LinkOptions cut;
  cut.relay = true;
  cut.cut_after_bytes = 200000;
  auto r = test::RunLinked(Adapter("/B19200 /C1 /D2 /Z /F=BBS.QWK /S /Q=20"), Caller("rz -b"), cut);
  EXPECT_FALSE(r.safety_kill);
  EXPECT_NE(r.first_status, 0);
}

TEST_F(PdriveLrzszTest, SilentLineEndsByTheNoTrafficWatchdog) {
  // Download: the caller's side stops reading and answering.
  dir_.Write("door/BBS.QWK", TestBytes(4 << 20, 11));
  test::LinkOptions dead;
  dead.relay = true;
  dead.cut_after_bytes = 200000;
  dead.hang_up_on_cut = false;
  auto down = test::RunLinked(Adapter("/B19200 /C1 /D2 /Z /F=BBS.QWK /S /Q=2"), Caller("rz -b"), dead);
  EXPECT_FALSE(down.safety_kill);
  EXPECT_NE(down.first_status, 0);

  // Upload: the caller never starts sending; rz alone would wait for minutes.
  auto up = test::RunLinked(Adapter("/B19200 /C1 /D2 /Z /R=" + DoorDirArg() + " /Q=2"),
                            Caller("dd of=/dev/null status=none"), {});
  EXPECT_FALSE(up.safety_kill);
  EXPECT_NE(up.first_status, 0);
}

TEST_F(PdriveLrzszTest, TimeLeftEndsTheTransfer) {
  auto r = test::RunLinked(Adapter("/B19200 /C1 /D2 /Z /R=" + DoorDirArg() + " /W=1 /Q=100"),
                           Caller("dd of=/dev/null status=none"), {});
  EXPECT_FALSE(r.safety_kill);
  EXPECT_NE(r.first_status, 0);
}

TEST_F(PdriveLrzszTest, BadCommandLineExitsTwo) {
  auto r = test::RunLinked(Adapter("/B19200 /C1 /D2 /F=BBS.QWK /S"), Caller("true"), {});
  EXPECT_EQ(r.first_status, 2);
}

}  // namespace
}  // namespace plim
