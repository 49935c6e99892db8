// The file transfer wired to the door's own I/O object: the driver gets the caller's
// connection as its standard input and output, with the door's port released meanwhile.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "lrzsz_link.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/process_end.h"
#include "support/fake_connection.h"
#include "support/recording_process_runner.h"
#include "support/temp_dir.h"
#include "transfer/door_transfer_io.h"

namespace plim {
namespace {

class DoorTransferTest : public ::testing::Test {
 protected:
  DoorTransferTest() : saved_dir_(CurrentDirectory()) {
    EXPECT_TRUE(ChangeDirectory(dir_.path()).ok());
    user_.com_port = 1;
    user_.local_mode = false;
    user_.baud = 38400;
    user_.comm_type = 0;
    user_.time_limit_on = false;
  }
  ~DoorTransferTest() override { (void)ChangeDirectory(saved_dir_); }

  test::TempDir dir_;
  std::string saved_dir_;
  DoorUser user_;
  Console console_;
  QueuedKeyboard keyboard_;
  FakeClock clock_{1700000000};
};

TEST_F(DoorTransferTest, DriverGetsTheConnectionWhileThePortIsReleased) {
  test::FakeConnection conn;
  DoorIo io(user_, conn, console_, keyboard_, clock_, HostFileSystem());
  ASSERT_TRUE(io.OpenComm());
  DoorTransferIo tio(io);
  test::RecordingProcessRunner runner;
  bool released_during_run = false;
  runner.on_run = [&](const test::RecordedCommand&) { released_during_run = !user_.comm_open; };
  dir_.Write("bin/pdrive", "#!/bin/sh\n");
  std::filesystem::permissions(dir_.Sub("bin/pdrive"), std::filesystem::perms::owner_all);
  TransferSettings settings;
  settings.driver_search.path_env = dir_.Sub("bin");
  NodeControl node;
  node.transfer_option = 1;
  node.port_base = "02F8";
  node.irq = 3;
  FileTransfer transfer(tio, io, runner, HostFileSystem(), user_, NodeDriverOptionsFrom(node), settings);
  dir_.Write("bbs.qwk", "packet");

  EXPECT_TRUE(transfer.SendFile("bbs.qwk", 0));
  ASSERT_EQ(runner.commands.size(), 1u);
  EXPECT_EQ(runner.commands[0].options.stdin_fd, 5);
  EXPECT_EQ(runner.commands[0].options.stdout_fd, 6);
  EXPECT_TRUE(released_during_run);
  std::string tail;
  for (const auto& a : runner.commands[0].args) tail += a + " ";
  EXPECT_EQ(tail, "/B38400 /C1 /H02F8 /I3 /D2 /Z /L=BATCH.LST /S ");
  EXPECT_NE(conn.output.find("Ready to SEND "), std::string::npos);
  EXPECT_TRUE(user_.comm_open);
}

// The whole path with real programs: the door's stdio connection on a socketpair, the
// adapter found next to the test programs as plim-pdrive, and the caller's rz on the other
// end.
TEST_F(DoorTransferTest, RealAdapterSendsThePacketToTheCallersReceiver) {
  const std::string adapter_dir = PLIM_BUILD_DIR;
  if (!IsRegularFile(adapter_dir + "/plim-pdrive")) GTEST_SKIP() << "plim-pdrive is not built";
  if (!FindProgramOnPath(HostFileSystem(), "rz")) GTEST_SKIP() << "lrzsz is not installed";
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  auto conn = MakeStdioConnection(sv[0], sv[0], false);
  DoorIo io(user_, *conn, console_, keyboard_, clock_, HostFileSystem());
  ASSERT_TRUE(io.OpenComm());
  DoorTransferIo tio(io);
  SystemProcessRunner runner;
  TransferSettings settings;
  settings.driver_search.current_dir = dir_.path();
  settings.driver_search.program_dir = adapter_dir;
  FileTransfer transfer(tio, io, runner, HostFileSystem(), user_, {}, settings);
  ASSERT_EQ(transfer.FindDriverProgram(), adapter_dir + "/plim-pdrive");

  ASSERT_TRUE(MakeDirectories(dir_.Sub("caller")).ok());
  std::string packet;
  for (int i = 0; i < 100000; ++i) packet += static_cast<char>((i * 7919) & 0xFF);
  dir_.Write("BBS.QWK", packet);
  // The test keeps its copy of the caller's end open: the caller's terminal stays on the
  // line after its receiver ends.
  int caller = test::StartOnDescriptor({{"rz", "-b"}, dir_.Sub("caller")}, sv[1]);

  try {
    EXPECT_TRUE(transfer.SendFile("bbs.qwk", 0));
  } catch (const ProcessEnd& end) {
    ADD_FAILURE() << "process ended with " << end.exit_code;
  }
  EXPECT_TRUE(transfer.send_list().empty());
  EXPECT_FALSE(PathExistsOnDisk(dir_.Sub("BATCH.LST")));
  EXPECT_EQ(test::WaitForProgram(caller), 0);
  EXPECT_EQ(dir_.Read("caller/BBS.QWK"), packet);
  ::close(sv[0]);
  ::close(sv[1]);
}

// A caller who drops carrier mid-transfer: the adapter fails, and the time check after the
// driver ends the session with exit code 3; the batch list does not stay behind.
TEST_F(DoorTransferTest, CarrierLostDuringTheTransferEndsTheSession) {
  const std::string adapter_dir = PLIM_BUILD_DIR;
  if (!IsRegularFile(adapter_dir + "/plim-pdrive")) GTEST_SKIP() << "plim-pdrive is not built";
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  auto conn = MakeStdioConnection(sv[0], sv[0], false);
  DoorIo io(user_, *conn, console_, keyboard_, clock_, HostFileSystem());
  ASSERT_TRUE(io.OpenComm());
  DoorTransferIo tio(io);
  SystemProcessRunner runner;
  TransferSettings settings;
  settings.driver_search.current_dir = dir_.path();
  settings.driver_search.program_dir = adapter_dir;
  FileTransfer transfer(tio, io, runner, HostFileSystem(), user_, {}, settings);
  std::string packet(3 << 20, 'x');
  dir_.Write("BBS.QWK", packet);
  ASSERT_TRUE(MakeDirectories(dir_.Sub("caller")).ok());
  // The caller's receiver dies part-way (its file size limit kills it) and the line closes.
  int caller =
      test::StartOnDescriptor({{"sh", "-c", "ulimit -f 200; exec rz -b"}, dir_.Sub("caller")}, sv[1]);
  ::close(sv[1]);
  int exit_code = -1;
  try {
    (void)transfer.SendFile("bbs.qwk", 0);
  } catch (const ProcessEnd& end) {
    exit_code = end.exit_code;
  }
  EXPECT_EQ(exit_code, 3);
  EXPECT_EQ(transfer.send_list().count(), 1);
  EXPECT_FALSE(PathExistsOnDisk(dir_.Sub("BATCH.LST")));
  ::close(sv[0]);
  (void)test::WaitForProgram(caller);
}

}  // namespace
}  // namespace plim
