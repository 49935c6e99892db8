// The real door with its caller on a socketpair: DOOR.SYS (the caller on standard
// input/output) and DOOR32.SYS (an inherited socket handle in telnet mode). The test plays
// the caller's terminal: it answers the detection probes (or not), takes the ANSI
// question, uses the menu and drops carrier, which ends the door with exit code 3.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "e2e/session_demo.h"
#include "support/scripted_caller.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using test::CallerOptions;
using test::ScriptedCaller;
using test::TempDir;

const std::string kAvatarAnsiProbe = std::string("\x16\x08\x02") + "F\x1b[6n";

// `graphics`: line 20, what the BBS says of the caller's terminal ("" says nothing).
std::string DoorSys(const char* graphics = "GR") {
  const char* lines[] = {"COM1:",    "38400",      "8",           "1",        "38400",    "Y", "Y",  "Y",
                         "Y",        "Jim Caller", "Muffin Town", "555-0123", "555-0123", "",  "10", "1",
                         "12/22/26", "3600",       "60",          graphics,   "24",       "Y", "",   "",
                         "",         "2"};
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

// Answers the probes as an ANSI terminal with a 30-row screen: the RIP probe goes
// unanswered, the AVATAR/ANSI probe gets a cursor report, the screen-length probe too.
void AnswerAsAnsiTerminal(ScriptedCaller& caller) {
  ASSERT_TRUE(caller.Expect("\x1b[!")) << caller.output();
  ASSERT_TRUE(caller.Expect(kAvatarAnsiProbe)) << caller.output();
  caller.Send("\x1b[1;1R");
  ASSERT_TRUE(caller.Expect("\x1b[25B")) << caller.output();  // the cursor goes down before the probe
  ASSERT_TRUE(caller.Expect("\x1b[6n"));
  caller.Send("\x1b[30;80R");
}

// A demo BBS in a temporary directory with a drop file, and the door started on it with
// its caller on a socketpair (or, with socket_fd >= 0, on an inherited socket only).
class SessionRemote : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::BuildDemoBbs(dir_, &demo_)); }

  bool StartDoor(const std::string& drop_name, const std::string& drop, const std::string& arg,
                 int socket_fd = -1) {
    dir_.Write("demo/" + drop_name, drop);
    CallerOptions options;
    options.working_dir = demo_;
    if (socket_fd >= 0) {
      options.socket_fd_in_child = socket_fd;
      options.socket_only = true;
    }
    return caller_.Start(test::BuiltProgram("plim"), {arg}, options);
  }

  TempDir dir_;
  std::string demo_;
  ScriptedCaller caller_;
};

TEST_F(SessionRemote, DoorSysDetectionMenuAndCarrierLoss) {
  ScriptedCaller& caller = caller_;
  const std::string& demo = demo_;
  ASSERT_TRUE(StartDoor("REMOTE.SYS", DoorSys(), "/D=" + demo + "/remote.sys"));
  AnswerAsAnsiTerminal(caller);
  ASSERT_TRUE(caller.Expect("QWK Command: ", 20s)) << caller.output();
  const std::string shown = test::WithoutColours(caller.output());
  EXPECT_NE(shown.find("\xFE Screen Length Set To 30 Rows."), std::string::npos) << shown;
  EXPECT_NE(shown.find("\xFE ANSI Graphics Detected......."), std::string::npos);
  EXPECT_NE(shown.find("\xFE Using Standard Input/Output"), std::string::npos);
  EXPECT_EQ(caller.output().find("[Y/N]"), std::string::npos);
  caller.Send("t");
  ASSERT_TRUE(caller.Expect("BlueWave Command: ")) << caller.Unread();
  caller.Hangup();
  EXPECT_EQ(caller.Wait(30s), 3);
  EXPECT_EQ(caller.output().find("runtime error"), std::string::npos);  // the sanitizers' reports
  const std::string log = test::ReadText(demo + "/plim.log");
  EXPECT_NE(log.find("Terminal Emulation...: ANSI"), std::string::npos) << log;
  EXPECT_NE(log.find("Connection Speed.....: 38400 Baud"), std::string::npos);
  // Carrier loss keeps the settings saved before the session (a new caller's entry record).
  EXPECT_TRUE(IsRegularFile(demo + "/plimuser.dat"));
}

TEST_F(SessionRemote, NoAnswerAsksAboutAnsi) {
  ScriptedCaller& caller = caller_;
  const std::string& demo = demo_;
  ASSERT_TRUE(StartDoor("DOOR.SYS", DoorSys(""), "/D=DOOR.SYS"));
  ASSERT_TRUE(caller.Expect("Do you wish", 20s)) << caller.output();
  EXPECT_NE(test::WithoutColours(caller.output()).find("\xFE No Graphics Detected........."),
            std::string::npos);
  ASSERT_TRUE(caller.Expect(" to attempt to force ANSI graphics on? [Y/N] ", 20s)) << caller.output();
  caller.Send("Y");
  ASSERT_TRUE(caller.Expect("QWK Command: ", 20s)) << caller.Unread();
  // ANSI is on now: the menu is drawn with cursor positioning.
  EXPECT_NE(caller.output().find("\x1b[19;5H"), std::string::npos);
  caller.Send("q");
  EXPECT_EQ(caller.Wait(30s), 0);
  EXPECT_TRUE(IsRegularFile(demo + "/plimuser.dat"));
}

TEST_F(SessionRemote, Door32SysSocketHandle) {
  ScriptedCaller& caller = caller_;
  const std::string& demo = demo_;
  ASSERT_TRUE(StartDoor(
      "door32.sys", "2\r\n5\r\n38400\r\nA BBS 1.0\r\n1\r\nJim Caller\r\nJim\r\n10\r\n60\r\n1\r\n1\r\n\r\n",
      "/D=" + demo + "/DOOR32.SYS", 5));
  AnswerAsAnsiTerminal(caller);
  ASSERT_TRUE(caller.Expect("QWK Command: ", 20s)) << caller.output();
  caller.Send("i");
  ASSERT_TRUE(caller.Expect("Offline mail on")) << caller.Unread();
  ASSERT_TRUE(caller.Expect("ore ")) << caller.Unread();
  caller.Send("q");
  ASSERT_TRUE(caller.Expect("QWK Command: ")) << caller.Unread();
  caller.Hangup();
  EXPECT_EQ(caller.Wait(30s), 3);
  EXPECT_NE(test::ReadText(demo + "/plim.log").find("Read information file."), std::string::npos);
}

TEST_F(SessionRemote, HangUpSignalEndsLikeCarrierLoss) {
  ScriptedCaller& caller = caller_;
  ASSERT_TRUE(StartDoor("DOOR.SYS", DoorSys(), "/D=DOOR.SYS"));
  AnswerAsAnsiTerminal(caller);
  ASSERT_TRUE(caller.Expect("QWK Command: ", 20s)) << caller.output();
  caller.Signal(SIGTERM);
  EXPECT_EQ(caller.Wait(30s), 3);
}

}  // namespace
}  // namespace plim
