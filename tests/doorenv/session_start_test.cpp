// Program-start defaults, the session-start log lines and the node control options.
#include "doorenv/session_start.h"

#include <gtest/gtest.h>

#include "common/log_sink.h"
#include "doorenv/door_defaults.h"
#include "doorenv/node_control_options.h"

namespace plim {
namespace {

// Covers three pieces of door start-up by calling them directly on plain structs: InitDoorDefaults
// fills the user, node control and line choice, WriteSessionStart turns a user into log lines, and
// the node control options set fields from text and describe them again. Log output goes to a
// recording sink, so the tests compare whole lines.
TEST(DoorDefaultsTest, EveryValueOfProgramStart) {
  DoorUser u;
  // Values other than the defaults go in first, so the checks show that they are overwritten and
  // not just left alone.
  u.user_name = "Someone";
  u.security_level = 1;
  NodeControl n;
  n.bbs_name = "Stale";
  LineChoice line{LineKind::kSocket, 5, true};
  WallTime today;
  today.year = 2026;
  today.month = 12;
  today.day = 22;
  InitDoorDefaults("FROMINI", today, u, n, line);
  EXPECT_EQ(u.user_name, "Joe User");
  EXPECT_EQ(u.alias, "Joe User");
  EXPECT_EQ(u.first_name, "Joe");
  EXPECT_EQ(u.last_name, "User");
  EXPECT_EQ(u.password, "FROMINI");
  EXPECT_EQ(u.security_level, 500);
  EXPECT_EQ(u.minutes_left, 1440);
  // The same day as minutes_left in seconds: 1440 * 60 = 86400.
  EXPECT_EQ(u.seconds_left, 86400);
  EXPECT_EQ(u.minutes_to_event, 1400);
  EXPECT_EQ(u.node, 1);
  EXPECT_EQ(u.emulation, Emulation::kAnsi);
  EXPECT_TRUE(u.local_mode);
  EXPECT_EQ(n.bbs_name, "The_BBS");
  EXPECT_EQ(n.year, 2026);
  // The socket choice set above is replaced by a default-constructed one.
  EXPECT_EQ(line, LineChoice{});
}

TEST(SessionStartTest, LogLinesInOrder) {
  DoorUser u;
  u.baud = 38400;
  u.emulation = Emulation::kAvatar;
  RecordingLogSink log;
  u.user_name = "Jane Caller";
  // 3u << 20 is 3145728 bytes, logged as 3 MB.
  WriteSessionStart(log, u, "/bbs/run/tmp/node02/Door.Sys", 3u << 20, "Tue 22-Dec-26");
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "BEGIN Jane Caller, drop file /bbs/run/tmp/node02/Door.Sys",
                           "Connection Speed.....: 38400 Baud", "Available Memory.....: 3 MB",
                           "Terminal Emulation...: AVATAR", "Active Date..........: Tue 22-Dec-26"}));
}

TEST(SessionStartTest, EmulationOutsideTheKnownFiveHasNoLine) {
  DoorUser u;
  u.emulation = static_cast<Emulation>(7);
  RecordingLogSink log;
  WriteSessionStart(log, u, "", 1, "d");
  // One fewer than the five lines of the test above: the terminal emulation line is left out, not
  // printed with a blank or made-up name.
  EXPECT_EQ(log.lines.size(), 4u);
  for (int e = 0; e <= 4; ++e) EXPECT_TRUE(EmulationName(static_cast<Emulation>(e)).has_value());
}

TEST(SessionStartTest, PasswordNeverReachesTheLog) {
  DoorUser u;
  u.password = "TOPSECRET";
  RecordingLogSink log;
  WriteSessionStart(log, u, "", 1, "d");
  // Each line is searched, so the password may not turn up inside another field's text either.
  for (const auto& line : log.lines) EXPECT_EQ(line.find("TOPSECRET"), std::string::npos);
}

TEST(NodeControlOptionsTest, SetsFieldsAndRejectsBadValuesUnchanged) {
  NodeControl n;
  struct Good {
    const char* name;
    const char* value;
  } good[] = {{"sysop-first", "Sam"},  {"sysop-last", "Sysop"},   {"sysop-level", "10000"},
              {"bbs-name", "Board"},   {"home", "C:\\MAX"},       {"fossil", "on"},
              {"third-driver", "yes"}, {"locked-rate", "115200"}, {"data-bits", "7"},
              {"parity", "e"},         {"stop-bits", "2"},        {"in-buffer", "8192"},
              {"out-buffer", "1024"},  {"transfer-option", "3"},  {"irq", "5"},
              {"port-base", "2f8"}};
  // Parity "e" and port base "2f8" go in as lower case; the checks below expect 'E' and "02F8".
  for (const auto& g : good) EXPECT_TRUE(ApplyNodeControlOption(g.name, g.value, n).ok()) << g.name;
  EXPECT_EQ(n.sysop_level, 10000);
  EXPECT_EQ(n.use_fossil, 1);
  EXPECT_EQ(n.third_driver, 1);
  EXPECT_EQ(n.parity, 'E');
  EXPECT_EQ(n.port_base, "02F8");
  EXPECT_EQ(n.home_directory, "C:\\MAX");

  // Taken after the good values, so a refused option that reset its field to the default would
  // show up as well.
  const NodeControl before = n;
  struct Bad {
    const char* name;
    const char* value;
  } bad[] = {{"sysop-first", "A name far longer than twenty"},
             {"home", "/srv/bbs/maximus"},
             {"sysop-level", "70000"},
             {"data-bits", "9"},
             {"parity", "X"},
             {"stop-bits", "0"},
             {"irq", "16"},
             {"port-base", "12345"},
             {"port-base", "GG"},
             {"fossil", "maybe"},
             {"in-buffer", "0"},
             {"colour", "red"},
             {"locked-rate", "-5"}};
  // All the bad values go to the same n, so one comparison after the loop catches a partial write
  // by any of them.
  for (const auto& b : bad) {
    Status s = ApplyNodeControlOption(b.name, b.value, n);
    EXPECT_FALSE(s.ok()) << b.name << "=" << b.value;
    // The refusal must also carry a text that says why.
    EXPECT_FALSE(s.message().empty());
  }
  EXPECT_EQ(n, before);
  // As many names as the good table has entries, so adding an option fails here until the table is
  // looked at again.
  EXPECT_EQ(NodeControlOptionNames().size(), 16u);
}

TEST(NodeControlOptionsTest, DescribesEveryField) {
  NodeControl n;
  n.sysop_first_name = "Sam";
  auto lines = DescribeNodeControl(n);
  // Fewer lines than the 16 options, as data bits, parity and stop bits share one.
  EXPECT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[1], "Sysop first name.....: Sam");
  // Only the first name was set, so 8N1 comes from the defaults: 8 data bits, no parity, 1 stop
  // bit.
  EXPECT_EQ(lines[9], "Line settings........: 8N1");
  // Index 14 is the last of the 15 lines.
  EXPECT_EQ(lines[14], "Port base address....: 03F8");
}

}  // namespace
}  // namespace plim
