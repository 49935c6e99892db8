// End to end: D over a real line. The caller's side runs the real lrzsz receiver when the
// door starts its transfer (Zmodem, Ymodem, Xmodem-1k), unpacks the archive and checks
// every packet file; the caller's last-read pointers move after a good download and stay
// where they were after a transfer the caller cancelled.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/strings.h"
#include "e2e/e2e_flow.h"
#include "e2e/e2e_packets.h"
#include "e2e/e2e_rig.h"
#include "e2e/e2e_text.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

// The messages of kE2eBbs the caller may read: Local 5 + his letter, Muffin 12, FidoTech 4.
constexpr int kReadableMessages = 22;

struct DownloadCase {
  const char* name;
  bool qwk;
  int protocol;                 // 0 Zmodem, 1 Xmodem, 2 Ymodem
  std::vector<std::string> rz;  // the caller's receiver
  bool toml = false;            // the BBS keeps its configuration as TOML (Linux release)
};

class DownloadTest : public ::testing::TestWithParam<DownloadCase> {};

INSTANTIATE_TEST_SUITE_P(
    Transfers, DownloadTest,
    ::testing::Values(DownloadCase{"QwkZmodem", true, 0, {"rz", "-b", "-y"}},
                      DownloadCase{"BlueWaveZmodem", false, 0, {"rz", "-b", "-y"}},
                      DownloadCase{"QwkYmodem", true, 2, {"rz", "--ymodem", "-b", "-y"}},
                      DownloadCase{"QwkXmodem1k", true, 1, {"rz", "--xmodem", "-b", "-y", "PACKET.ZIP"}},
                      DownloadCase{"TomlBbsQwkZmodem", true, 0, {"rz", "-b", "-y"}, true},
                      DownloadCase{"TomlBbsBlueWaveZmodem", false, 0, {"rz", "-b", "-y"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(DownloadTest, PacketArrivesWholeAndPointersMove) {
  if (!HaveProgram("rz") || !HaveProgram("7z") || !HaveProgram("unzip"))
    GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  DoorSetup setup;
  setup.qwk = GetParam().qwk;
  setup.protocol = GetParam().protocol;
  if (GetParam().toml) setup.bbs = TomlForm(kE2eBbs);
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  const auto pointers_before = door.LastReadFiles();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  ASSERT_TRUE(AnswerUpToTransfer(door, GetParam().protocol)) << Printable(door.caller().output());
  if (GetParam().protocol == 0) {
    // The driver's sender is calling: its batch list is in the node's directory, not in
    // the start directory the nodes share.
    EXPECT_TRUE(PathExistsOnDisk(JoinPath(door.start_dir(), "work/node1/BATCH.LST")));
    EXPECT_FALSE(PathExistsOnDisk(JoinPath(door.start_dir(), "BATCH.LST")));
  }
  const std::string received = door.Path("caller");
  // The TOML host hands a native door the caller's raw telnet stream on its standard
  // input/output: the caller's side is a telnet client in front of rz there.
  EXPECT_EQ(GetParam().toml ? door.RunOnTelnetLine(GetParam().rz, received)
                            : door.RunOnLine(GetParam().rz, received),
            0);
  ASSERT_TRUE(BackToMenu(door)) << Printable(door.caller().output());
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);

  const std::vector<std::string> got = FileNames(received);
  ASSERT_EQ(got.size(), 1u);
  if (GetParam().protocol != 1) {
    // Zmodem and Ymodem carry the name: the packet's own.
    EXPECT_EQ(UpperCase(got[0]).rfind("MUFFIN.", 0), 0u) << got[0];
  }
  const std::string unpacked = door.Path("unpacked");
  ASSERT_TRUE(UnpackZip(JoinPath(received, got[0]), unpacked)) << got[0];
  if (GetParam().qwk) {
    QwkPacketCheck check = CheckQwkPacket(unpacked);
    EXPECT_TRUE(check.problems.empty()) << check.problems;
    EXPECT_EQ(check.messages, kReadableMessages);
    EXPECT_EQ(check.conferences, (std::set<int>{1, 2, 3}));
  } else {
    BlueWavePacketCheck check = CheckBlueWavePacket(unpacked, "MUFFIN");
    EXPECT_TRUE(check.problems.empty()) << check.problems;
    EXPECT_EQ(check.messages, kReadableMessages);
    EXPECT_EQ(check.areas_with_mail, 3);
  }
  // Every pointer file of the areas with mail was written.
  const auto pointers_after = door.LastReadFiles();
  EXPECT_NE(pointers_after.at("local.sql"), pointers_before.at("local.sql"));
  EXPECT_NE(pointers_after.at("muffin.sql"),
            pointers_before.count("muffin.sql") ? pointers_before.at("muffin.sql") : Bytes{});
  EXPECT_EQ(pointers_after.at("sysop.sql"), pointers_before.at("sysop.sql"));
  EXPECT_TRUE(door.CheckBases().ok()) << door.CheckBases().ToString();
  EXPECT_NE(door.Log().find("Result of transfer:OK"), std::string::npos) << door.Log();
}

// The caller cancels the Zmodem transfer with CTRL-X: the door reports the failure, returns
// to the menu and no last-read pointer moves.
TEST(DownloadAborted, CancelledTransferLeavesPointers) {
  if (!HaveProgram("7z")) GTEST_SKIP() << "7z missing";
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  const auto pointers_before = door.LastReadFiles();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  ASSERT_TRUE(AnswerUpToTransfer(door, 0)) << Printable(door.caller().output());
  door.caller().Send(std::string(10, '\x18') + std::string(10, '\x08'));
  ASSERT_TRUE(door.caller().Expect("It appears there was an error.", std::chrono::seconds(30)))
      << Printable(door.caller().output());
  ASSERT_TRUE(door.caller().Expect("Press Any Key To Continue"));
  door.caller().Send(" ");
  ASSERT_TRUE(door.caller().Expect("Command: ")) << Printable(door.caller().output());
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);
  EXPECT_EQ(door.LastReadFiles(), pointers_before);
  EXPECT_NE(door.Log().find("Result of transfer:BAD"), std::string::npos) << door.Log();
  EXPECT_TRUE(door.CheckBases().ok());
}

}  // namespace
}  // namespace plim::test
