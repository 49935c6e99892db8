// End to end: the caller's carrier lost at each stage of a session, and hang-ups as BBSes
// deliver them (SIGHUP; SIGTERM followed by SIGKILL 250 ms later during a reply import).
// The door ends with exit code 3 when it can, no base is damaged, no pointer moves for a
// packet that did not arrive, and the caller's settings are not saved.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "e2e/e2e_flow.h"
#include "e2e/e2e_rig.h"
#include "e2e/e2e_text.h"
#include "platform/dos_path.h"

namespace plim::test {
namespace {

constexpr int kCarrierLost = 3;

// What must hold after any hang-up.
void ExpectUndamaged(E2eDoor& door, const Bytes& settings_before) {
  EXPECT_TRUE(door.CheckBases().ok()) << door.CheckBases().ToString();
  EXPECT_EQ(door.SettingsFile(), settings_before) << "settings saved by a session that did not quit";
}

TEST(CarrierLost, InTheMainMenu) {
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  const Bytes settings = door.SettingsFile();
  ASSERT_TRUE(door.Start(CallerLine::kPty));
  ASSERT_TRUE(door.ReachMainMenu());
  door.caller().Hangup();
  EXPECT_EQ(door.caller().Wait(), kCarrierLost);
  ExpectUndamaged(door, settings);
}

// The line drops right after D, while the door scans the areas (or, on a fast machine, at
// the question the scan leads to): no packet, no pointer moved.
TEST(CarrierLost, DuringTheScan) {
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  const Bytes settings = door.SettingsFile();
  const auto pointers = door.LastReadFiles();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu());
  door.caller().Send("D");
  door.caller().Hangup();
  EXPECT_EQ(door.caller().Wait(), kCarrierLost);
  ExpectUndamaged(door, settings);
  EXPECT_EQ(door.LastReadFiles(), pointers);
}

TEST(CarrierLost, DuringTheTransfer) {
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  const Bytes settings = door.SettingsFile();
  const auto pointers = door.LastReadFiles();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu());
  ASSERT_TRUE(AnswerUpToTransfer(door, 0)) << Printable(door.caller().output());
  door.caller().Hangup();
  EXPECT_EQ(door.caller().Wait(), kCarrierLost);
  ExpectUndamaged(door, settings);
  EXPECT_EQ(door.LastReadFiles(), pointers) << "pointers moved for a packet that never arrived";
}

std::vector<QwkReply> ManyReplies(int n) {
  std::vector<QwkReply> r;
  for (int i = 1; i <= n; ++i)
    r.push_back(
        {2, "All", "Bulk reply " + std::to_string(i), "Line one of reply " + std::to_string(i) + ".\nEnd."});
  return r;
}

// Every message in the Muffin base once: the replies that were posted are whole, none twice.
void ExpectNoDuplicates(E2eDoor& door, std::size_t before, std::size_t at_most_new) {
  const auto subjects = door.Subjects("muffin");
  EXPECT_GE(subjects.size(), before);
  ::testing::Test::RecordProperty("replies_posted", static_cast<int>(subjects.size() - before));
  EXPECT_LE(subjects.size(), before + at_most_new);
  std::set<std::string> bulk;
  for (const auto& s : subjects) {
    if (s.rfind("Bulk reply ", 0) == 0) {
      EXPECT_TRUE(bulk.insert(s).second) << "posted twice: " << s;
    }
  }
}

// Sends a reply packet of `n` replies and returns once sz is done (the import then runs).
void UploadBulk(E2eDoor& door, int n) {
  ASSERT_TRUE(MakeQwkReplyArchive(door.Path("caller"), "MUFFIN", ManyReplies(n)));
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu());
  ASSERT_TRUE(StartUpload(door, 0)) << Printable(door.caller().output());
  ASSERT_EQ(door.RunOnLine({"sz", "-b", "MUFFIN.REP"}, door.Path("caller")), 0);
}

TEST(CarrierLost, DuringTheImport) {
  if (!HaveProgram("sz") || !HaveProgram("7z")) GTEST_SKIP() << "lrzsz or 7z missing";
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  const Bytes settings = door.SettingsFile();
  const std::size_t before = door.Subjects("muffin").size();
  UploadBulk(door, 300);
  door.caller().Hangup();
  EXPECT_EQ(door.caller().Wait(), kCarrierLost);
  ExpectUndamaged(door, settings);
  ExpectNoDuplicates(door, before, 300);
}

TEST(HangupSignal, SighupInTheMenuEndsWithThree) {
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  const Bytes settings = door.SettingsFile();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu());
  door.caller().Signal(SIGHUP);
  EXPECT_EQ(door.caller().Wait(), kCarrierLost);
  ExpectUndamaged(door, settings);
}

// Starts an import of `n` replies and waits until it has begun to write into the Muffin
// base.
void UploadUntilPosting(E2eDoor& door, int n) {
  const std::string sqd = door.SquishBase("muffin") + ".sqd";
  const auto size_before = std::filesystem::file_size(sqd);
  UploadBulk(door, n);
  for (int i = 0; i < 2000 && std::filesystem::file_size(sqd) == size_before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A BBS stopping a node politely: SIGTERM while the import posts. The door ends with exit
// code 3; every reply it posted is whole and the base is consistent.
TEST(HangupSignal, SigtermDuringTheImport) {
  if (!HaveProgram("sz") || !HaveProgram("7z")) GTEST_SKIP() << "lrzsz or 7z missing";
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  const Bytes settings = door.SettingsFile();
  const std::size_t before = door.Subjects("muffin").size();
  UploadUntilPosting(door, 2000);
  door.caller().Signal(SIGTERM);
  EXPECT_EQ(door.caller().Wait(), kCarrierLost);
  ExpectUndamaged(door, settings);
  ExpectNoDuplicates(door, before, 2000);
}

// A BBS stopping a node hard: SIGTERM, and SIGKILL 250 ms later, while the import posts.
// The import stops between two replies at the hang-up, so the door is gone with exit code
// 3 before the SIGKILL; whatever it posted is whole and the base is consistent.
TEST(HangupSignal, SigtermThenSigkillDuringTheImport) {
  if (!HaveProgram("sz") || !HaveProgram("7z")) GTEST_SKIP() << "lrzsz or 7z missing";
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  const Bytes settings = door.SettingsFile();
  const std::size_t before = door.Subjects("muffin").size();
  UploadUntilPosting(door, 2000);
  door.caller().Signal(SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  door.caller().Signal(SIGKILL);
  const int code = door.caller().Wait();
  EXPECT_TRUE(code == kCarrierLost || code == 128 + SIGKILL) << code;
  ::testing::Test::RecordProperty("exit_code", code);
  ExpectUndamaged(door, settings);
  ExpectNoDuplicates(door, before, 2000);
}

// The sysop's keys on the local console. Remote session: the console is the LocalConsole
// device of plim.ini; F10 drops the caller, exit code 0.
TEST(SysopKeys, F10OnTheLocalConsoleDropsTheCaller) {
  LocalConsolePty console;
  ASSERT_TRUE(console.ok());
  DoorSetup setup;
  setup.extra_ini = "LocalConsole=" + console.path() + "\n";
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  console.Send("\x1b[21~");
  EXPECT_EQ(door.caller().Wait(), 0) << Printable(console.Output());
  EXPECT_NE(door.Log().find("SysOp Dropping Carrier On Caller"), std::string::npos) << door.Log();
}

// Local session: the door's own terminal (a PTY here) is the console; F9 ejects, exit 0.
TEST(SysopKeys, F9InALocalSessionEjects) {
  DoorSetup setup;
  setup.drop = DropKind::kLocalDoorSys;
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(door.Start(CallerLine::kPty));
  ASSERT_TRUE(door.caller().Expect("Command: ", std::chrono::seconds(15)))
      << Printable(door.caller().output());
  door.caller().Send("\x1b[20~");
  EXPECT_EQ(door.caller().Wait(), 0) << Printable(door.caller().output());
  EXPECT_NE(door.Log().find("SysOp Ejected Caller From The Program"), std::string::npos) << door.Log();
}

}  // namespace
}  // namespace plim::test
