/*
 * Writes log and error lines through the rig's I/O object into a temporary directory, then
 * compares the files byte for byte with the expected text. The fixture points the log at that
 * directory and stops the clock at a known second, so a test must move the clock or change the
 * node before the call whose line should show it. The same calls are also checked on the local
 * screen and on the caller's output. A second, parameterised suite checks the clock's short time
 * and date forms without touching a file.
 */
#include <gtest/gtest.h>

#include "door_io_rig.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim::test {
namespace {

std::string ReadText(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  // The marker keeps a log that was never created apart from one that exists but is empty.
  if (!bytes.ok()) return "<missing>";
  return std::string(bytes->begin(), bytes->end());
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.io->SetProgramIdentity("Plimmer", "desc", "notice");
    // The name is given as "Plim.log" but the tests read "plim.log", so the file name must reach
    // the disk in lower case.
    rig.io->SetLogLocation(PathMap(), dir.path() + "/", "Plim.log");
    rig.clock.SetUnixTime(889261503);  // 1998-03-07 09:05:03 UTC
  }
  TempDir dir;
  IoRig rig;
};

// Every line names its node: the nodes of a board share one log.
TEST_F(LogTest, LogLineFormatAndLocalEcho) {
  rig.conn.TakeOutput();
  rig.io->LogLine("SysOp Chatting With Caller");
  // Four hours on turns 9:05:03 into 13:05:03: log lines use the 24-hour clock with no leading
  // zero on the hour. The node is changed on the live rig, so it must be read for each line and
  // not kept from construction.
  rig.clock.SetUnixTime(889261503 + 4 * 3600);
  rig.user.node = 12;
  rig.io->LogLine("second");
  EXPECT_EQ(ReadText(dir.path() + "/plim.log"),
            " 07 Mar 9:05:03 PLIM [1] SysOp Chatting With Caller\r\n 07 Mar 13:05:03 PLIM [12] second\r\n");
  EXPECT_EQ(rig.console.RowTextTrimmed(1), " 07 Mar 9:05:03 PLIM [1] SysOp Chatting With Caller");
  EXPECT_EQ(rig.conn.output, "");  // nothing to the caller
  // Once the caller's screens are up, log lines stay off the local screen they mirror.
  rig.io->set_log_on_console(false);
  // The first two lines took rows 1 and 2, so a third that leaked through would show on row 3.
  rig.io->LogLine("third");
  EXPECT_EQ(rig.console.RowTextTrimmed(3), "");
}

TEST_F(LogTest, MacrosAreExpandedByTheHook) {
  rig.io->log_hooks().expand_macros = [](const std::string& s) {
    std::string out = s;
    const auto p = out.find("{USER}");
    if (p != std::string::npos) out.replace(p, 6, "Ann Smith");
    return out;
  };
  rig.io->LogLine("Hello {USER}");
  EXPECT_EQ(ReadText(dir.path() + "/plim.log"), " 07 Mar 9:05:03 PLIM [1] Hello Ann Smith\r\n");
}

TEST_F(LogTest, DebugLinesOnlyInDebugMode) {
  rig.io->DebugLine("hidden");
  EXPECT_EQ(ReadText(dir.path() + "/plim.log"), "<missing>");
  rig.io->set_debug(true);
  rig.io->DebugLine("shown");
  EXPECT_EQ(ReadText(dir.path() + "/plim.log"), " 07 Mar 9:05:03 PLIM [1] {debug}shown\r\n");
}

TEST_F(LogTest, ErrorLogHeaderThenBlocks) {
  rig.user.node = 3;
  // The first call creates the header and a block; the second must add just a block. With the last
  // argument true the call ends the session, and the block gains its closing ErrorLevel line.
  rig.io->ErrorLog("first problem", 255, false);
  EXPECT_EQ(rig.io->exit_code(), 255);
  const int code = ExitCodeOf([&] { rig.io->ErrorLog("Cannot go on", 255, true); });
  EXPECT_EQ(code, 255);
  // The bar lines up with the header's tee: "  9:05am" is 8 characters and a blank makes 9, which
  // puts the bar in column 10, right after the 9 rule characters. The full rule is 9 + 1 + 69 = 79
  // wide.
  const std::string bar = " \xB3 ";
  const std::string expected =
      std::string(79, '\xC4') + "\r\n" + " Error Log Created By: Plimmer\r\n" + std::string(9, '\xC4') +
      "\xC2" + std::string(69, '\xC4') + "\r\n" + "  9:05am" + bar + "Error Date: 03/07/98\r\n" + "  9:05am" +
      bar + "Error Node: 3\r\n" + "  9:05am" + bar + "first problem\r\n" + "  9:05am" + bar +
      "Error Date: 03/07/98\r\n" + "  9:05am" + bar + "Error Node: 3\r\n" + "  9:05am" + bar +
      "Cannot go on\r\n" + "  9:05am" + bar + "Exiting At ErrorLevel 255\r\n";
  EXPECT_EQ(ReadText(dir.path() + "/error.log"), expected);
  // The fatal message is on a cleared local screen in light red; five bells to the caller.
  EXPECT_EQ(rig.console.RowTextTrimmed(1), "Cannot go on");
  EXPECT_EQ(rig.console.cell(1, 1).attr, 0x0C);
  EXPECT_EQ(rig.conn.TakeOutput().substr(0), std::string(5, '\a'));
}

TEST_F(LogTest, UnwritableLogIsSkipped) {
  // The directory does not exist, so neither file can be opened. Both calls must still return
  // normally, and the exit code must be recorded even though its message is lost.
  rig.io->SetLogLocation(PathMap(), dir.path() + "/no/such/dir/", "Plim.log");
  rig.io->LogLine("goes nowhere");
  rig.io->ErrorLog("also nowhere", 7, false);
  EXPECT_EQ(rig.io->exit_code(), 7);
}

struct ClockCase {
  std::int64_t unix_time;
  const char* time_text;
  const char* date_text;
};

class TimeTextTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(TimeTextTest, Forms) {
  IoRig rig;
  rig.clock.SetUnixTime(GetParam().unix_time);
  EXPECT_EQ(rig.io->TimeText(), GetParam().time_text);
  EXPECT_EQ(rig.io->DateText(), GetParam().date_text);
}

// The hour is padded with a blank to two places, as in " 1:00pm". Hour 0 reads as 12 am and hour
// 12 as 12 pm, the two cases a plain hour modulo 12 would print as 0. The last case checks that
// the year 2000 gives "00".
INSTANTIATE_TEST_SUITE_P(Cases, TimeTextTest,
                         ::testing::Values(ClockCase{889230600, "12:30am", "03/07/98"},  // 00:30
                                           ClockCase{889272300, "12:05pm", "03/07/98"},  // 12:05
                                           ClockCase{889275600, " 1:00pm", "03/07/98"},  // 13:00
                                           ClockCase{946684800, "12:00am", "01/01/00"}));

}  // namespace
}  // namespace plim::test
