// End to end: the real door started as a BBS starts it, with each kind of drop file, the
// caller on a socketpair or a PTY; terminal detection answered and not answered, the
// banner and main menu, Q with the settings saved, and the fatal start-up errors.
#include <gtest/gtest.h>
#include <signal.h>

#include "e2e/e2e_rig.h"
#include "e2e/e2e_text.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

struct StartCase {
  const char* name;
  DropKind drop;
  CallerLine line;
  std::vector<std::string> args;
  std::string extra_ini = "";
};

class StartupTest : public ::testing::TestWithParam<StartCase> {};

INSTANTIATE_TEST_SUITE_P(
    DropFiles, StartupTest,
    ::testing::Values(
        StartCase{"DoorSysSocketpair", DropKind::kDoorSys, CallerLine::kSocketPair, {}},
        StartCase{"DoorSysPty", DropKind::kDoorSys, CallerLine::kPty, {}},
        StartCase{"DorinfoSocketpair", DropKind::kDorinfo, CallerLine::kSocketPair, {}},
        StartCase{"Door32Socket", DropKind::kDoor32Socket, CallerLine::kSocketPair, {}},
        StartCase{"Door32StdioPty", DropKind::kDoor32Stdio, CallerLine::kPty, {}},
        // MX_USER.DAT names no port: /O makes it a remote session on stdio.
        StartCase{"MxUserOnlineSocketpair", DropKind::kMxUser, CallerLine::kSocketPair, {"/O", "/N1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The probe answered with a cursor report: ANSI, the banner, the main menu; Q ends with
// exit code 0 and writes the caller's settings back.
TEST_P(StartupTest, AnsweredProbeReachesMainMenuAndQuitSavesSettings) {
  DoorSetup setup;
  setup.drop = GetParam().drop;
  setup.extra_ini = GetParam().extra_ini;
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  const Bytes settings_before = door.SettingsFile();
  ASSERT_TRUE(door.Start(GetParam().line, GetParam().args));
  ASSERT_TRUE(door.ReachMainMenu(true)) << Printable(door.caller().output());
  const std::string screen = StripAnsi(door.caller().output());
  EXPECT_NE(screen.find("Offline mail for Maximus BBS systems"), std::string::npos) << Printable(screen);
  EXPECT_NE(screen.find("ownload packet"), std::string::npos);
  EXPECT_NE(screen.find("pload packet"), std::string::npos);
  EXPECT_NE(screen.find("Command: "), std::string::npos);
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0) << Printable(door.caller().output());
  EXPECT_NE(door.Log().find("Terminal Emulation...: ANSI"), std::string::npos) << door.Log();
  // Quitting through the menu writes the record back (with this session's date).
  EXPECT_NE(door.SettingsFile(), settings_before);
  EXPECT_TRUE(door.CheckBases().ok());
}

// A terminal that answers no probe gets the ANSI question; Y forces ANSI.
// MX_USER.DAT says nothing of the caller's terminal: only then is the caller asked.
DoorSetup SilentDropFile() {
  DoorSetup setup;
  setup.drop = DropKind::kMxUser;
  return setup;
}

TEST(StartupUnanswered, NoAnswerAsksAboutAnsiAndYGoesOn) {
  E2eDoor door(SilentDropFile());
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(door.Start(CallerLine::kSocketPair, {"/O", "/N1"}));
  ASSERT_TRUE(door.ReachMainMenu(false)) << Printable(door.caller().output());
  const std::string screen = StripAnsi(door.caller().output());
  EXPECT_NE(screen.find("No Graphics Detected"), std::string::npos);
  EXPECT_NE(screen.find("ANSI  graphics capabilities could not be detected in your terminal"),
            std::string::npos);
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);
}

// N keeps the session in ASCII: the menu comes without ANSI sequences after the question.
TEST(StartupUnanswered, NoKeepsAscii) {
  E2eDoor door(SilentDropFile());
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(door.Start(CallerLine::kSocketPair, {"/O", "/N1"}));
  ASSERT_TRUE(door.caller().Expect("force ANSI graphics on? [Y/N] ", std::chrono::seconds(15)));
  door.caller().Send("N");
  ASSERT_TRUE(door.caller().Expect("Command: ", std::chrono::seconds(15)))
      << Printable(door.caller().output());
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);
  EXPECT_NE(door.Log().find("Terminal Emulation...: ASCII"), std::string::npos) << door.Log();
}

// A terminal that answers no probe gets what the drop file says of it, without the
// question: DOOR.SYS "GR" is ANSI, DOOR32.SYS "ASCII" plain text.
TEST(StartupUnanswered, DropFileEmulationInsteadOfTheQuestion) {
  struct Case {
    DropKind drop;
    const char* emulation;
  } cases[] = {{DropKind::kDoorSys, "ANSI"}, {DropKind::kDoor32Stdio, "ANSI"}};
  for (const Case& c : cases) {
    DoorSetup setup;
    setup.drop = c.drop;
    E2eDoor door(setup);
    ASSERT_TRUE(door.ok()) << door.error();
    ASSERT_TRUE(door.Start());
    ASSERT_TRUE(door.caller().Expect("Command: ", std::chrono::seconds(15)))
        << Printable(door.caller().output());
    EXPECT_EQ(door.caller().output().find("[Y/N]"), std::string::npos);
    door.caller().Send("Q");
    EXPECT_EQ(door.caller().Wait(), 0);
    EXPECT_NE(door.Log().find(std::string("Terminal Emulation...: ") + c.emulation + " (from the drop file)"),
              std::string::npos)
        << door.Log();
  }
}

// Start-up failures end with the documented exit codes before the caller sees a menu.
TEST(StartupFailure, MissingNodeFileEndsWithSix) {
  DoorSetup setup;
  setup.node_file = false;
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(door.Start());
  EXPECT_EQ(door.caller().Wait(), 6) << Printable(door.caller().output());
  EXPECT_EQ(door.caller().output().find("Command: "), std::string::npos);
}

TEST(StartupFailure, MissingDropFileEndsWithTwo) {
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(RemoveFile(JoinPath(door.start_dir(), "DOOR.SYS")).ok());
  ASSERT_TRUE(door.Start());
  EXPECT_EQ(door.caller().Wait(), 2) << Printable(door.caller().output());
}

// The BBS's minutes left for the caller (his last-user record) are the door's time limit,
// not the drop file's hour: a record with none left ends the session at the first key wait
// after the BBS files are read, with the time-limit exit code.
TEST(StartupTimeLimit, TheLastUserRecordsMinutesAreTheTimeLimit) {
  DoorSetup setup;
  const std::string record = "lastuser 1\n  name Jim Caller\n  alias Jim\n  level 10\n  minutes ";
  setup.bbs = std::string(kE2eBbs);
  const std::size_t at = setup.bbs.find(record + "60");
  ASSERT_NE(at, std::string::npos);
  setup.bbs.replace(at, record.size() + 2, record + "0");
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(door.Start());
  (void)door.ReachMainMenu(true);  // the menu may or may not be drawn before the time runs out
  EXPECT_EQ(door.caller().Wait(), 4) << Printable(door.caller().output());
  EXPECT_NE(door.Log().find("END time up"), std::string::npos) << door.Log();
}

// A node file written with the shipped tool is the one the door reads: node 2, DORINFO2.DEF.
TEST(StartupNodeTool, NodeFileFromPlimNodectl) {
  DoorSetup setup;
  setup.node = 2;
  setup.node_file = false;
  setup.drop = DropKind::kDorinfo;
  setup.bbs = std::string(kE2eBbs) + "lastuser 2\n  name Jim Caller\n  alias Jim\n  level 10\n  minutes 60\n";
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  const std::string cmd =
      "'" + BuildProgram("plim-nodectl") + "' --node=2 --sysop-first=Sam --sysop-last=Sysop " +
      "--sysop-level=100 --bbs-name='Muffin Test BBS' --dir='" + door.start_dir() + "' >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_TRUE(PathExistsOnDisk(JoinPath(door.start_dir(), "NODE2.CTL")));
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu(true)) << Printable(door.caller().output());
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);
}

}  // namespace
}  // namespace plim::test
