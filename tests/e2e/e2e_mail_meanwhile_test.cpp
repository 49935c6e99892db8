// End to end: mail that arrives while the caller is in the door. The caller downloads with
// D; then, as a tosser does, another program stores new messages: two in a Squish area,
// two *.MSG files with the upper-case names a DOS tosser gives them, and a whole new
// Squish base for an area the configuration names but that had none yet (its files in
// lower case, the configuration in mixed case). The caller's second D must carry exactly
// those messages: the door keeps its directory listings for the session, and must still
// see every file that appeared since.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "common/shared_file.h"
#include "e2e/e2e_flow.h"
#include "e2e/e2e_packets.h"
#include "e2e/e2e_rig.h"
#include "e2e/e2e_text.h"
#include "msgbase/fido_header.h"
#include "msgbase/squish_base.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

// The messages of kE2eBbs the caller may read (as the download test counts them).
constexpr int kReadableMessages = 22;

// kE2eBbs with one more echo area, numbered 5, whose base does not exist yet.
std::string BbsWithANewEcho() {
  return std::string(kE2eBbs) +
         "area NewEcho\n  access Normal\n  tag NEWECHO\n  attr public echo\n  path Msg\\NewEcho\n  nobase\n";
}

void StoreSquish(SharedFiles& files, const std::string& base_path, int count, bool create) {
  SquishBase base(files);
  base.SetMsgPath(base_path);
  if (create) {
    ASSERT_EQ(base.CreateMsgBase(0, 0), 0);
  }
  ASSERT_EQ(base.OpenMsgBase(), 0);
  for (int i = 1; i <= count; ++i) {
    base.StartNewMsg();
    base.SetFrom("Tosser");
    base.SetTo("All");
    base.SetSubj("Tossed " + std::to_string(i));
    base.SetDate("12-22-26");
    base.SetTime("20:00");
    base.WriteLine("Arrived while the caller was on line.");
    ASSERT_EQ(base.WriteMsg(), 0);
  }
}

// Writes *.MSG files numbered after the highest present, with upper-case names.
void StoreMsgFiles(const std::string& dir, int count) {
  std::uint32_t high = 0;
  for (const DirEntry& e : FindFiles(dir, "*.msg"))
    high = std::max<std::uint32_t>(high, std::atoi(e.name.c_str()));
  for (int i = 1; i <= count; ++i) {
    FidoHeader h;
    h.from = "Tosser";
    h.to = "All";
    h.subject = "Tossed msg " + std::to_string(i);
    h.date_text = "22 Dec 26  20:00:00";
    Bytes bytes = EncodeFidoHeader(h);
    const std::string text = "Arrived while the caller was on line.\r";
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    ASSERT_TRUE(WriteWholeFile(JoinPath(dir, std::to_string(high + i) + ".MSG"), bytes).ok());
  }
}

// D, the packet received into `into` and unpacked; the QWK check of it.
QwkPacketCheck Download(E2eDoor& door, const std::string& into) {
  EXPECT_TRUE(MakeDirectories(into).ok());
  EXPECT_TRUE(AnswerUpToTransfer(door, 0)) << Printable(door.caller().output());
  EXPECT_EQ(door.RunOnLine({"rz", "-b", "-y"}, into), 0);
  EXPECT_TRUE(BackToMenu(door)) << Printable(door.caller().output());
  QwkPacketCheck failed;
  const std::vector<std::string> got = FileNames(into);
  if (got.size() != 1) {
    failed.problems = "packets received: " + std::to_string(got.size());
    return failed;
  }
  const std::string unpacked = into + "-unpacked";
  if (!UnpackZip(JoinPath(into, got[0]), unpacked)) {
    failed.problems = "cannot unpack " + got[0];
    return failed;
  }
  return CheckQwkPacket(unpacked);
}

TEST(MailMeanwhileTest, MessagesStoredDuringTheSessionComeInTheNextPacket) {
  if (!HaveProgram("rz") || !HaveProgram("7z") || !HaveProgram("unzip"))
    GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  DoorSetup setup;
  setup.bbs = BbsWithANewEcho();
  setup.tagged = {1, 2, 3, 5};
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());

  QwkPacketCheck first = Download(door, door.Path("first"));
  EXPECT_TRUE(first.problems.empty()) << first.problems;
  EXPECT_EQ(first.messages, kReadableMessages);

  // The tosser's turn, with the caller at the menu.
  const std::string msg = JoinPath(door.bbs().output_dir, "MAX/Msg");
  FakeClock clock(1800000000);
  PathMap paths;
  SharedFiles files(HostFileSystem(), paths, clock);
  StoreSquish(files, door.SquishBase("muffin"), 2, false);
  StoreMsgFiles(JoinPath(msg, "FidoTech"), 2);
  StoreSquish(files, JoinPath(msg, "newecho"), 3, true);

  QwkPacketCheck second = Download(door, door.Path("second"));
  EXPECT_TRUE(second.problems.empty()) << second.problems;
  EXPECT_EQ(second.messages, 2 + 2 + 3);
  EXPECT_EQ(second.conferences, (std::set<int>{2, 3, 5}));

  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);
  EXPECT_TRUE(door.CheckBases().ok()) << door.CheckBases().ToString();
}

}  // namespace
}  // namespace plim::test
