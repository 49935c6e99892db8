// End to end: U over a real line, the caller's side sending a QWK reply archive with the
// real sz; the replies are in the bases afterwards and every base is consistent. The same
// session over a raw telnet socket (DOOR32.SYS type 2) carries a Zmodem download and an
// upload whose files hold 0xFF bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/e2e_flow.h"
#include "e2e/e2e_packets.h"
#include "e2e/e2e_rig.h"
#include "e2e/e2e_text.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

const std::vector<QwkReply> kReplies = {
    {2, "All", "E2E echo reply", "Hello from the end-to-end test.\nSecond line."},
    {1, "Sam Sysop", "E2E local reply", "A local message.", false},
};

TEST(Upload, QwkReplyBySzLandsInTheBases) {
  if (!HaveProgram("sz") || !HaveProgram("7z") || !HaveProgram("unzip"))
    GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(MakeQwkReplyArchive(door.Path("caller"), "MUFFIN", kReplies));
  const std::size_t muffin_before = door.Subjects("muffin").size();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  ASSERT_TRUE(StartUpload(door, 0)) << Printable(door.caller().output());
  EXPECT_EQ(door.RunOnLine({"sz", "-b", "MUFFIN.REP"}, door.Path("caller")), 0);
  ASSERT_TRUE(BackToMenu(door)) << Printable(door.caller().output());
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);

  const auto muffin = door.Subjects("muffin");
  EXPECT_EQ(muffin.size(), muffin_before + 1);
  EXPECT_TRUE(Contains(muffin, "E2E echo reply"));
  EXPECT_TRUE(Contains(door.Subjects("local"), "E2E local reply"));
  EXPECT_TRUE(door.CheckBases().ok()) << door.CheckBases().ToString();
  // The upload's files are gone from the door's directories.
  EXPECT_TRUE(FileNames(JoinPath(door.start_dir(), "work")).empty());
}

bool HasFF(const std::string& path) {
  auto b = ReadWholeFile(path);
  return b.ok() && std::find(b->begin(), b->end(), 0xFF) != b->end();
}

// DOOR32.SYS type 2 with an inherited socket: the line is raw telnet. The caller's side
// is a telnet client (IAC doubled both ways) in front of rz and sz.
TEST(TelnetSocket, ZmodemDownloadAndUploadWithFFBytes) {
  if (!HaveProgram("rz") || !HaveProgram("7z") || !HaveProgram("unzip"))
    GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  DoorSetup setup;
  setup.drop = DropKind::kDoor32Socket;
  // Texts full of 0xFF so that the stored reply archive and the packet carry them.
  setup.bbs =
      std::string(kE2eBbs) +
      "area Binary\n  access Normal\n  desc Bytes\n  attr public\n"
      "  message public Sam Sysop|Jim Caller|FF bytes|\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\n";
  setup.tagged = {1, 2, 3, 5};
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());

  ASSERT_TRUE(AnswerUpToTransfer(door, 0)) << Printable(door.caller().output());
  const std::string received = door.Path("caller");
  EXPECT_EQ(door.RunOnTelnetLine({"rz", "-b", "-y"}, received), 0);
  ASSERT_TRUE(BackToMenu(door)) << Printable(door.caller().output());
  auto got = FileNames(received);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(HasFF(JoinPath(received, got[0]))) << "the packet holds no 0xFF byte: the test proves nothing";
  ASSERT_TRUE(UnpackZip(JoinPath(received, got[0]), door.Path("unpacked")));
  QwkPacketCheck check = CheckQwkPacket(door.Path("unpacked"));
  EXPECT_TRUE(check.problems.empty()) << check.problems;
  EXPECT_EQ(check.messages, 23);

  const std::string outgoing = door.Path("outgoing");
  ASSERT_TRUE(MakeDirectories(outgoing).ok());
  std::vector<QwkReply> replies = kReplies;
  replies[0].text = "Bytes: \xff\xff\xff\xff\xff\xff\xff\xff end.";
  ASSERT_TRUE(MakeQwkReplyArchive(outgoing, "MUFFIN", replies, /*store=*/true));
  ASSERT_TRUE(HasFF(JoinPath(outgoing, "MUFFIN.REP")));
  ASSERT_TRUE(StartUpload(door, 0)) << Printable(door.caller().output());
  EXPECT_EQ(door.RunOnTelnetLine({"sz", "-b", "MUFFIN.REP"}, outgoing), 0);
  ASSERT_TRUE(BackToMenu(door)) << Printable(door.caller().output());
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);
  EXPECT_TRUE(Contains(door.Subjects("muffin"), "E2E echo reply"));
  EXPECT_TRUE(Contains(door.Subjects("local"), "E2E local reply"));
  EXPECT_TRUE(door.CheckBases().ok()) << door.CheckBases().ToString();
}

// The Linux release of the BBS with its TOML configuration: the door started the way the
// sysop documentation says, with the door32.sys the BBS wrote into run/tmp/node01/ naming
// the caller's telnet socket (descriptor 6); a Zmodem download and a reply upload.
TEST(LinuxBbs, Door32SysFromTheBbsNodeDirectory) {
  if (!HaveProgram("rz") || !HaveProgram("sz") || !HaveProgram("7z") || !HaveProgram("unzip"))
    GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  DoorSetup setup;
  setup.bbs = TomlForm(kE2eBbs);
  setup.drop = DropKind::kDoor32Socket;
  setup.door32_handle = 6;
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  const std::string drop = JoinPath(JoinPath(door.bbs().temp_dir_host, "node01"), "door32.sys");
  ASSERT_TRUE(PathExistsOnDisk(drop)) << drop;
  door.UseDropFile(drop);
  ASSERT_TRUE(door.Start(CallerLine::kSocketPair, {"/N1"}));
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  ASSERT_TRUE(AnswerUpToTransfer(door, 0)) << Printable(door.caller().output());
  EXPECT_EQ(door.RunOnTelnetLine({"rz", "-b", "-y"}, door.Path("caller")), 0);
  ASSERT_TRUE(BackToMenu(door)) << Printable(door.caller().output());
  auto got = FileNames(door.Path("caller"));
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(UnpackZip(JoinPath(door.Path("caller"), got[0]), door.Path("unpacked")));
  QwkPacketCheck check = CheckQwkPacket(door.Path("unpacked"));
  EXPECT_TRUE(check.problems.empty()) << check.problems;
  EXPECT_EQ(check.messages, 22);

  const std::string outgoing = door.Path("outgoing");
  ASSERT_TRUE(MakeDirectories(outgoing).ok());
  ASSERT_TRUE(MakeQwkReplyArchive(outgoing, "MUFFIN", kReplies));
  ASSERT_TRUE(StartUpload(door, 0)) << Printable(door.caller().output());
  EXPECT_EQ(door.RunOnTelnetLine({"sz", "-b", "MUFFIN.REP"}, outgoing), 0);
  ASSERT_TRUE(BackToMenu(door)) << Printable(door.caller().output());
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);
  EXPECT_TRUE(Contains(door.Subjects("muffin"), "E2E echo reply"));
  EXPECT_TRUE(door.CheckBases().ok()) << door.CheckBases().ToString();
}

}  // namespace
}  // namespace plim::test
