// ParseCommandLine: switches, forced values and their order rules, failures and exit codes.
#include "doorenv/command_line.h"

#include <gtest/gtest.h>

#include "doorenv/door_defaults.h"
#include "doorenv/exit_codes.h"
#include "doorenv/session_start.h"
#include "doorenv/usage_screen.h"
#include "drop_file_fixtures.h"
#include "platform/host_files.h"
#include "platform/process_end.h"
#include "recording_screen.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

using test::DoorSysLines;
using test::DorinfoLines;
using test::JoinLines;

// Parses command lines against drop files and node files in a temporary directory, then checks the
// user, node settings and line choice that come out, or the failure with its exit code and texts.
// Drop file, local and online switches act in the order given, while forced values win from any
// position. The node found this way decides which node file is read, and a missing one is fatal.
// ApplyNodeIdentity runs after the parse and fills in names and level from that node file. Screens
// are checked through a recorder that keeps the drawing calls as text.
class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    // Only these nodes have a file. The tests rely on that: node 10 must be missing, and 44 must
    // exist for the range test.
    for (int node : {1, 3, 5, 7, 44}) WriteNode(node, NodeControl{});
    context_.node_directory = dir_.path();
    context_.default_password = "GRAVYBOT";
  }
  // The parse reads the node file from disk, so a test that wants other settings has to write them
  // before it calls Parse.
  void WriteNode(int node, const NodeControl& n) {
    Bytes b = EncodeNodeControl(n);
    dir_.Write(NodeControlFileName(node), std::string(b.begin(), b.end()));
  }
  // A DORINFO file giving the caller 60 minutes on `port` ("COM0" local).
  std::string Dorinfo(const std::string& name, const std::string& port = "COM2") {
    auto lines = DorinfoLines();
    // Index 3 is the file's fourth line, the port, and index 11 its twelfth, the minutes.
    lines[3] = port;
    lines[11] = "60";
    dir_.Write(name, JoinLines(lines));
    // The whole switch is given back, so a call can stand directly in an argument list.
    return "/R=" + dir_.Sub(name);
  }
  // Every parse starts from the program-start defaults, as the door does.
  CommandLineResult Parse(const std::vector<std::string>& args) {
    // The parse writes into these members. Without the reset, a second Parse in the same test
    // would start from the first one's node, times and local mode.
    InitDoorDefaults("GRAVYBOT", WallTime{}, user_, node_, line_);
    return ParseCommandLine(HostFileSystem(), args, context_, user_, node_, line_);
  }

  test::TempDir dir_;
  CommandLineContext context_;
  DoorUser user_;
  NodeControl node_;
  LineChoice line_;
};

// One unknown switch is enough: /L alone starts a session, but /L with /W shows the usage. A bare
// DOOR.SYS is not taken as a drop file; the path needs its switch.
TEST_F(CommandLineTest, EmptyLineUnknownSwitchAndBareWordShowUsage) {
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{}, {"/Q"}, {"DOOR.SYS"}, {"/"}, {"/?"}, {"-h"}, {"/L", "/W"}}) {
    EXPECT_EQ(Parse(args).action, StartAction::kShowUsage) << args.size();
  }
}

TEST_F(CommandLineTest, NoDropFileGivesDefaultsCappedByTheEventTime) {
  ASSERT_EQ(Parse({"/L"}).action, StartAction::kContinue);
  EXPECT_TRUE(user_.local_mode);
  EXPECT_EQ(user_.minutes_left, 1400);
  // The seconds are worked out from the capped minutes, 1400 * 60 = 84000, so the two counts
  // agree.
  EXPECT_EQ(user_.seconds_left, 1400 * 60);
}

TEST_F(CommandLineTest, DorinfoNodeDigitThenForcedNodeWins) {
  // The character before the dot gives the node: 3 here, while A stands for 10 in the node letter
  // test.
  ASSERT_EQ(Parse({Dorinfo("DORINFO3.DEF")}).action, StartAction::kContinue);
  EXPECT_EQ(user_.node, 3);
  ASSERT_EQ(Parse({Dorinfo("DORINFO3.DEF"), "/N5"}).action, StartAction::kContinue);
  EXPECT_EQ(user_.node, 5);
  // Forcing switches win whatever their position.
  ASSERT_EQ(Parse({"/N7", Dorinfo("DORINFO3.DEF")}).action, StartAction::kContinue);
  EXPECT_EQ(user_.node, 7);
}

// A node outside 1-255 would name another node's files (its low 8 bits): refused.
TEST_F(CommandLineTest, ForcedNodeOutOfRangeIsRefused) {
  // The low 8 bits of 300 are 300 - 256 = 44, and node 44 has a file, so a parse that cut the
  // number would go on instead of failing. The last value does not fit in 32 bits.
  for (const char* n : {"/N300", "/N256", "/N0", "/N-5", "/N99999999999"}) {
    CommandLineResult r = Parse({"/L", n});
    ASSERT_EQ(r.action, StartAction::kFatal) << n;
    EXPECT_EQ(r.failure->exit_code, 1);
    // n + 2 steps over "/N", as the message repeats only the number.
    EXPECT_EQ(r.failure->log_text, "Error In Forced Node Number: " + std::string(n + 2));
  }
  ASSERT_EQ(Parse({"/L", "/N44"}).action, StartAction::kContinue);
  EXPECT_EQ(user_.node, 44);
}

TEST_F(CommandLineTest, NodeLetterReadsItsNodeFile) {
  // DORINFOA.DEF is node 10, which has no node file here.
  auto r = Parse({Dorinfo("DORINFOA.DEF")});
  ASSERT_EQ(r.action, StartAction::kFatal);
  EXPECT_EQ(r.failure->log_text, "FATAL ERROR - NODE10.CTL NOT FOUND!");
  // The node is set before its file is looked for, so it is known even when the parse fails.
  EXPECT_EQ(user_.node, 10);
}

TEST_F(CommandLineTest, ForcedNameIsProperCasedAndSplit) {
  // Underscores stand for spaces and each word gets a capital. The first word becomes the first
  // name and all the rest, "Q Public", the last name.
  ASSERT_EQ(Parse({"/L", "/Zjohn_q_public"}).action, StartAction::kContinue);
  EXPECT_EQ(user_.user_name, "John Q Public");
  EXPECT_EQ(user_.alias, "John Q Public");
  EXPECT_EQ(user_.first_name, "John");
  EXPECT_EQ(user_.last_name, "Q Public");
  // The forced name comes before the drop file and still wins over the name in it. A letter after
  // a hyphen is a capital too.
  ASSERT_EQ(Parse({"/ZJOHN_MC-DONALD", Dorinfo("DORINFO1.DEF")}).action, StartAction::kContinue);
  EXPECT_EQ(user_.user_name, "John Mc-Donald");
}

TEST_F(CommandLineTest, OnlineTimeAndEventCaps) {
  // The drop file gives 60 minutes. /T replaces them, even upwards, and /E then caps the result:
  // /T30 with /E20 gives 20, and /E45 cuts 60 to 45. /E0 sets no cap, so /T90 stays 90. For /T,
  // 65535 and -1 both count as not given.
  struct Case {
    std::vector<std::string> extra;
    int minutes;
  } cases[] = {{{}, 60},          {{"/T30"}, 30},        {{"/T30", "/E20"}, 20},
               {{"/E0"}, 60},     {{"/T90", "/E0"}, 90}, {{"/E45"}, 45},
               {{"/T65535"}, 60}, {{"/T-1"}, 60}};
  for (const auto& c : cases) {
    std::vector<std::string> args = {Dorinfo("DORINFO1.DEF", "COM0")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ASSERT_EQ(Parse(args).action, StartAction::kContinue);
    EXPECT_TRUE(user_.local_mode);
    EXPECT_EQ(user_.minutes_left, c.minutes) << c.extra.size();
    EXPECT_EQ(user_.seconds_left, c.minutes * 60);
  }
}

TEST_F(CommandLineTest, BadNumbersEndWithExitCode1AndTheSwitchText) {
  // The whole text after the switch letter must be a plain number: no digits at all, a fraction, a
  // leading space or a plus sign are refused. The message shows the text in upper case, so "fast"
  // is reported as FAST. The last case also covers a dash and a small switch letter.
  struct Case {
    const char* arg;
    const char* text;
  } cases[] = {
      {"/Sfast", "Error In Forced Baud Rate: FAST"},     {"/N1x", "Error In Forced Node Number: 1X"},
      {"/U", "Error In Forced User Number: "},           {"/A12.5", "Error In Forced Security Level: 12.5"},
      {"/T99999", "Error In Forced Online Time: 99999"}, {"/E 5", "Error In Forced Event Time:  5"},
      {"-s+5", "Error In Forced Baud Rate: +5"},
  };
  for (const auto& c : cases) {
    // An unknown /Q leads to the usage screen, so a fatal result shows that it was not reached.
    auto r = Parse({"/L", c.arg, "/Q"});  // the parse stops at the bad number
    ASSERT_EQ(r.action, StartAction::kFatal) << c.arg;
    EXPECT_EQ(r.failure->exit_code, exit_code::kBadSwitchOrPort);
    EXPECT_EQ(r.failure->screen_text, c.text);
    EXPECT_EQ(r.failure->log_text, c.text);
    test::RecordingScreen screen;
    ShowStartupFailure(screen, *r.failure);
    // This failure sets no colour before its line, unlike the missing drop file, which starts with
    // "color 12,0".
    EXPECT_EQ(screen.ops, (std::vector<std::string>{"line " + std::string(c.text), "beep5"}));
  }
}

TEST_F(CommandLineTest, LocalAndDropFileSwitchesActInOrder) {
  // These switches are not forced values: each sets the mode when it is met, so the last one
  // decides. A COM2 file after /L makes the session remote, and /L after that file makes it local
  // again.
  ASSERT_EQ(Parse({"/L", Dorinfo("DORINFO1.DEF")}).action, StartAction::kContinue);
  EXPECT_FALSE(user_.local_mode);
  ASSERT_EQ(Parse({Dorinfo("DORINFO1.DEF"), "/L"}).action, StartAction::kContinue);
  EXPECT_TRUE(user_.local_mode);
  ASSERT_EQ(Parse({Dorinfo("DORINFO1.DEF", "COM0"), "/O"}).action, StartAction::kContinue);
  EXPECT_FALSE(user_.local_mode);
}

TEST_F(CommandLineTest, ForcedLevelUserNumberAndBaudWinOverTheDropFile) {
  dir_.Write("DOOR.SYS", JoinLines(DoorSysLines(31)));
  ASSERT_EQ(Parse({"/A10", "/U70000", "/S2400", "/D=" + dir_.Sub("DOOR.SYS")}).action,
            StartAction::kContinue);
  EXPECT_EQ(user_.security_level, 10);
  // The record number keeps 16 bits, 70000 - 65536 = 4464. /U accepts the large number, whereas
  // /T99999 is refused.
  EXPECT_EQ(user_.record_number, 70000 & 0xFFFF);
  EXPECT_EQ(user_.baud, 2400u);
  // With nothing forced, the speed and level of the drop file show through.
  ASSERT_EQ(Parse({"/S0", "/A-1", "/D=" + dir_.Sub("DOOR.SYS")}).action, StartAction::kContinue);
  EXPECT_EQ(user_.baud, 19200u);         // /S0 forces nothing
  EXPECT_EQ(user_.security_level, 120);  // -1 counts as not given
}

TEST_F(CommandLineTest, DropFileMissingEndsWithExitCode2) {
  auto r = Parse({"/D=" + dir_.Sub("nothere/door.sys")});
  ASSERT_EQ(r.action, StartAction::kFatal);
  EXPECT_EQ(r.failure->exit_code, exit_code::kDropFileMissing);
  EXPECT_EQ(r.failure->kind, StartupFailureKind::kDropFileMissing);
  test::RecordingScreen screen;
  ShowStartupFailure(screen, *r.failure);
  EXPECT_EQ(screen.ops.front(), "color 12,0");
}

TEST_F(CommandLineTest, AlternateFileMustExist) {
  dir_.Write("extra.txt", "x");
  // The file on disk is extra.txt, so the name is found whatever its case.
  ASSERT_EQ(Parse({"/L", "/F=" + dir_.Sub("EXTRA.TXT")}).action, StartAction::kContinue);
  std::string upper = dir_.Sub("EXTRA.TXT");
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The path is kept in upper case and cut to 80 characters. The temporary directory's path may be
  // long, so the expected text is cut in the same way.
  EXPECT_EQ(user_.alternate_file, upper.substr(0, 80));
  auto r = Parse({"/L", "/F=" + dir_.Sub("none.txt")});
  ASSERT_EQ(r.action, StartAction::kFatal);
  EXPECT_EQ(r.failure->exit_code, exit_code::kFileMissing);
  // rfind from position 0 tests for a prefix only; the path after it depends on the temporary
  // directory.
  EXPECT_EQ(r.failure->screen_text.rfind("File Not Found: ", 0), 0u);
}

TEST_F(CommandLineTest, ExitSignalIsRecorded) {
  ASSERT_EQ(Parse({"/L", "/X"}).action, StartAction::kContinue);
  EXPECT_TRUE(user_.exit_signal);
}

TEST_F(CommandLineTest, DropFilePathUpperCasedByTheBbsStillFindsTheFile) {
  dir_.Write("node1/Door.Sys", JoinLines(DoorSysLines(31), "\n"));
  // The directory differs in case as well as the file, so matching the last part of the path alone
  // would not be enough.
  std::string path = dir_.path() + "/NODE1/DOOR.SYS";
  ASSERT_EQ(Parse({"/d=" + path}).action, StartAction::kContinue);
  EXPECT_EQ(user_.user_name, "JANE Q CALLER");
  EXPECT_EQ(user_.node, 3);
  EXPECT_EQ(line_, LineChoice{});  // DOOR.SYS leaves the connection to the settings
}

TEST_F(CommandLineTest, Door32FileIsReadInItsFormat) {
  // The same /D switch serves both formats; the file's name picks this one. Its last line gives
  // node 5, which needs its node file for the parse to go on.
  dir_.Write("node1/door32.sys", "2\n9\n38400\nBBS\n1\nSam Caller\nSam\n100\n30\nANSI\n5\n");
  ASSERT_EQ(Parse({"/D=" + dir_.path() + "/NODE1/DOOR32.SYS"}).action, StartAction::kContinue);
  EXPECT_FALSE(user_.local_mode);
  EXPECT_EQ(user_.node, 5);
  EXPECT_EQ(user_.minutes_left, 30);
  EXPECT_EQ(line_, (LineChoice{LineKind::kSocket, 9, true}));
}

TEST_F(CommandLineTest, RemoteSessionGetsNodePortSettingsLocalDoesNot) {
  NodeControl n;
  n.locked_rate = 115200;
  n.use_fossil = 1;
  WriteNode(3, n);
  auto lines = DoorSysLines(31);
  dir_.Write("DOOR.SYS", JoinLines(lines));
  ASSERT_EQ(Parse({"/D=" + dir_.Sub("DOOR.SYS")}).action, StartAction::kContinue);
  EXPECT_EQ(user_.locked_baud, 115200u);
  EXPECT_EQ(user_.comm_type, 0u);
  // /L comes after the drop file and still keeps the node's rate out, so what counts is the mode
  // at the end of the line.
  ASSERT_EQ(Parse({"/D=" + dir_.Sub("DOOR.SYS"), "/L"}).action, StartAction::kContinue);
  EXPECT_EQ(user_.locked_baud, 57600u);  // the drop file's value
}

TEST_F(CommandLineTest, LocalStartIdentityFromTheNodeFile) {
  NodeControl n;
  n.sysop_first_name = "Sam";
  n.sysop_last_name = "Sysop";
  n.sysop_level = 9000;
  n.bbs_name = "A Board Whose Name Is Longer Than Thirty";
  WriteNode(1, n);
  // No drop file: the sysop's own name and the default level.
  ASSERT_EQ(Parse({"/L"}).action, StartAction::kContinue);
  // This needs node_ as the parse has read it, so it has to come second.
  ApplyNodeIdentity(node_, user_);
  EXPECT_EQ(user_.user_name, "Sam Sysop");
  EXPECT_EQ(user_.alias, "Sam Sysop");
  EXPECT_EQ(user_.first_name, "Sam");
  EXPECT_EQ(user_.last_name, "Sysop");
  // The node's sysop level of 9000 is not used by itself; only a forced level of 0 asks for it.
  EXPECT_EQ(user_.security_level, 500);
  // Thirty characters are kept, so the cut falls after the T of "Than".
  EXPECT_EQ(user_.bbs_name, "A Board Whose Name Is Longer T");
}

TEST_F(CommandLineTest, ForcedLevelZeroGivesTheSysopLevelLocally) {
  NodeControl n;
  n.sysop_level = 9000;
  WriteNode(1, n);
  // Unlike -1, a level of 0 counts as given, and in a local session it stands for the sysop's
  // level.
  ASSERT_EQ(Parse({"/L", "/A0"}).action, StartAction::kContinue);
  ApplyNodeIdentity(node_, user_);
  EXPECT_EQ(user_.security_level, 9000);
}

TEST_F(CommandLineTest, LocalStartWithDropFileKeepsItsNameLevelAndBbsName) {
  NodeControl n;
  n.bbs_name = "Node Board";
  WriteNode(1, n);
  ASSERT_EQ(Parse({Dorinfo("DORINFO1.DEF", "COM0")}).action, StartAction::kContinue);
  // Being local is not enough to bring in the node's identity: what the drop file gave stays, its
  // BBS name included.
  ApplyNodeIdentity(node_, user_);
  EXPECT_EQ(user_.user_name, "JOHN PUBLIC");
  EXPECT_EQ(user_.security_level, 100);
  EXPECT_EQ(user_.bbs_name, "Test BBS");
}

TEST_F(CommandLineTest, DoorSysTakesTheBbsNameFromTheNodeFile) {
  NodeControl n;
  n.bbs_name = "Node Three Board";
  WriteNode(3, n);
  dir_.Write("DOOR.SYS", JoinLines(DoorSysLines(31)));
  ASSERT_EQ(Parse({"/D=" + dir_.Sub("DOOR.SYS")}).action, StartAction::kContinue);
  ApplyNodeIdentity(node_, user_);
  // DOOR.SYS brings no BBS name, so the node file's is used, in a remote session too.
  EXPECT_EQ(user_.bbs_name, "Node Three Board");
  EXPECT_EQ(user_.user_name, "JANE Q CALLER");  // remote: never the sysop's name
}

TEST(UsageScreenTest, DrawsTheSwitchListAndEndsWithTheExitCode) {
  test::RecordingScreen screen;
  try {
    ShowUsage(screen, "/usr/bin/plim", 0);
    // ShowUsage does not return; it leaves through ProcessEnd, which carries the exit code. A
    // plain return would run into this failure.
    FAIL() << "ShowUsage returned";
  } catch (const ProcessEnd& end) {
    EXPECT_EQ(end.exit_code, 0);
  }
  EXPECT_EQ(screen.ops.front(), "clear");
  EXPECT_EQ(screen.ops[1], "color 15,0");  // 'C' of the case-coloured title
  EXPECT_EQ(screen.ops[2], "text C");
  EXPECT_EQ(screen.ops[3], "color 11,0");  // 'o'
  std::vector<std::string> expected = {
      "",
      std::string(24, '\xC4'),
      "/usr/bin/plim /D={Node Work Path}\\DOOR.SYS",
      "/usr/bin/plim /R={Node Work Path}\\DORINFO#.DEF",
      "",
      "Add /N###   To Force Node Number",
      "Add /S##### To Force Baud Rate",
      "Add /U##### To Force User Record Number",
      "Add /A##### To Force User Access Level",
      "Add /T##### To Force User Online Time",
      "Add /E##### To Force Minutes Until Next Event",
      "Add /Z[FirstName_LastName] To Force User Name/Alias",
      "",
      "Use /L To Force Local Mode",
      "Use /O To Force Online Mode {No DropFile}",
      "Use /X To Send A !|1K|*|#|#|# At Exit Time",
  };
  // The title is drawn letter by letter as text, with its own colours, so it is not among these
  // lines.
  EXPECT_EQ(screen.lines, expected);
  // The closing steps must keep this order: the colour, the cursor, then the key, so that the list
  // stays on screen until it has been read.
  std::vector<std::string> tail(screen.ops.end() - 3, screen.ops.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"color 7,0", "goto 1,25", "key"}));
}

}  // namespace
}  // namespace plim
