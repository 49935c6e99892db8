// The start-up around the caller: the ANSI question loop, the choice of the caller's line.
#include "session/start_door.h"

#include <gtest/gtest.h>

#include "platform/host_files.h"
#include "session/probe_terminal.h"
#include "session/session_rig.h"

namespace plim {
namespace {

using test::AreasDescription;
using test::ExitCodeOf;
using test::ProbeTerminal;
using test::SessionRig;
using test::TerminalAnswers;

// A remote session over a probe terminal, the emulation ASCII.
ProbeTerminal& MakeRemote(SessionRig& rig, TerminalAnswers answers) {
  // Build leaves a local session on COM0 that has not been loaded, so the lines below turn it into
  // a remote one by setting the user's fields directly.
  rig.Build(AreasDescription(1));
  auto line = std::make_unique<ProbeTerminal>(std::move(answers));
  // Taken before the pointer is moved into the session. The terminal itself stays where it is on
  // the heap, so the reference holds while the session's connection owns it, and the rig must
  // outlive its use.
  ProbeTerminal& terminal = *line;
  Session& s = *rig.session;
  s.connection.Set(std::move(line));
  s.user.com_port = 1;
  s.user.local_mode = false;
  s.user.emulation = Emulation::kAscii;
  // Puts the log in the rig's temporary directory, where a test can read it back as plim.log.
  s.io.SetLogLocation(PathMap{}, rig.dir.path() + "/", "plim.log");
  EXPECT_TRUE(s.io.OpenComm());
  return terminal;
}

// Counts matches that do not overlap, since each search resumes behind the last match. `what` must
// not be empty: the position would then never advance and the loop would not end.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

TEST(AnsiQuestion, YesTurnsAnsiOn) {
  SessionRig rig;
  ProbeTerminal& t = MakeRemote(rig, {});
  // The TerminalAnswers are empty, so this key is the only input the caller ever gives. The
  // lower-case letter shows that the answer is taken in either case.
  t.TypeAfter("[Y/N] ", "y");
  AnsiQuestionLoop(*rig.session);
  EXPECT_EQ(rig.session->user.emulation, Emulation::kAnsi);
  EXPECT_NE(t.output.find("ANSI  graphics capabilities could not be detected in your terminal\r\n"),
            std::string::npos);
  EXPECT_NE(t.output.find("Do you wish to attempt to force ANSI graphics on? [Y/N] "), std::string::npos);
  // A lower bound over the whole output, so further line breaks do not fail the test.
  EXPECT_GE(Count(t.output, "\r\n"), 50);
}

TEST(AnsiQuestion, NoKeepsAscii) {
  SessionRig rig;
  ProbeTerminal& t = MakeRemote(rig, {});
  t.TypeAfter("[Y/N] ", "N");
  AnsiQuestionLoop(*rig.session);
  EXPECT_EQ(rig.session->user.emulation, Emulation::kAscii);
  EXPECT_EQ(Count(t.output, "[Y/N] "), 1);
}

TEST(AnsiQuestion, OtherKeyDetectsAgainThenAsks) {
  SessionRig rig;
  ProbeTerminal& t = MakeRemote(rig, {});
  // Both rules wait for the same text, but matching resumes behind the previous match. X therefore
  // answers the first question, and Y stays back until a second one is sent.
  t.TypeAfter("[Y/N] ", "X");
  t.TypeAfter("[Y/N] ", "Y");  // the detection after X still finds nothing: asked again
  AnsiQuestionLoop(*rig.session);
  EXPECT_EQ(rig.session->user.emulation, Emulation::kAnsi);
  EXPECT_EQ(Count(t.output, "[Y/N] "), 2);
  // The loop asks before it detects: the single RIP probe belongs to the detection that X started.
  // A detection ahead of the first question would make this 2.
  EXPECT_EQ(t.rip_probes, 1);
  EXPECT_NE(rig.dir.Read("plim.log").find("Restarting graphics autodetection procedure"), std::string::npos);
}

TEST(AnsiQuestion, DetectionThatNowFindsAnsiEndsTheLoop) {
  SessionRig rig;
  ProbeTerminal& t = MakeRemote(rig, {});
  t.TypeAfter("[Y/N] ", "?");
  // The caller's terminal starts answering: the next detection finds ANSI.
  t.TypeAfter(
      "\x16\x08\x02"
      "F\x1b[6n",
      "\x1b[1;1R");
  // The AVATAR probe also ends in these bytes, but the rule before this one has already consumed
  // them. This one fires on the next ESC "[6n", the screen length query, and reports 30 rows.
  t.TypeAfter("\x1b[6n", "\x1b[30;80R");
  AnsiQuestionLoop(*rig.session);
  EXPECT_EQ(rig.session->user.emulation, Emulation::kAnsi);
  // A second question would mean the loop had ignored the emulation that the repeated detection
  // found.
  EXPECT_EQ(Count(t.output, "[Y/N] "), 1);
}

TEST(LineRequest, DropFileAndSettingsChooseTheConnection) {
  DoorUser remote;
  remote.local_mode = false;
  remote.com_port = 1;
  ConnectionConfig automatic;
  ConnectionConfig stdio_key;
  stdio_key.choice = ConnectionChoice::kStdio;
  ConnectionConfig no_telnet;
  no_telnet.telnet = 0;
  // The values are the kind of line, its descriptor and whether it speaks telnet. Standard I/O
  // carries -1 because it needs no descriptor.
  const LineChoice socket{LineKind::kSocket, 7, true};
  const LineChoice stdio{LineKind::kStdio, -1, false};
  const LineChoice serial{LineKind::kSerial, 5, false};
  // A default LineChoice stands for a drop file that names no line; the request then stays on
  // kAuto.
  const LineChoice settings{};

  ConnectionRequest r = LineRequest(remote, socket, automatic);
  EXPECT_EQ(r.choice, ConnectionChoice::kSocket);
  EXPECT_EQ(r.socket_fd, 7);
  EXPECT_TRUE(r.telnet);
  // A telnet setting of 0 switches telnet off although the line itself asks for it.
  r = LineRequest(remote, socket, no_telnet);
  EXPECT_FALSE(r.telnet);
  r = LineRequest(remote, socket, stdio_key);  // an explicit key wins
  EXPECT_EQ(r.choice, ConnectionChoice::kStdio);
  r = LineRequest(remote, stdio, automatic);
  EXPECT_EQ(r.choice, ConnectionChoice::kStdio);
  EXPECT_FALSE(r.telnet);
  r = LineRequest(remote, serial, automatic);
  EXPECT_EQ(r.choice, ConnectionChoice::kSerial);
  // The serial line arrives as an open descriptor and is passed on as a path: 5 becomes
  // "/dev/fd/5".
  EXPECT_EQ(r.serial_device, "/dev/fd/5");
  r = LineRequest(remote, settings, automatic);
  EXPECT_EQ(r.choice, ConnectionChoice::kAuto);
  EXPECT_FALSE(r.local_mode);
  DoorUser local;
  local.local_mode = true;
  EXPECT_TRUE(LineRequest(local, settings, automatic).local_mode);
}

TEST(StartDoor, UsageAndStartupFailuresEndTheDoor) {
  // The last two rows name files that Build does not write: it creates DOOR.SYS and NODE1.CTL, so
  // /N7 finds no NODE7.CTL and ends with code 6.
  const struct {
    std::vector<std::string> args;
    int exit_code;
    const char* screen;
    bool local;
  } cases[] = {
      {{}, 0, "Command Line Parameters:", true},
      {{"junk"}, 0, "Command Line Parameters:", true},
      {{"/D=NOSUCH.SYS"}, 2, "Unable To Open NOSUCH.SYS!", false},
      {{"/L", "/N7"}, 6, "FATAL ERROR - NODE7.CTL NOT FOUND!", true},
  };
  for (const auto& c : cases) {
    SessionRig rig;
    rig.Build(AreasDescription(1));
    // Replaces the session from Build with one that has this row's arguments, while the fixture
    // files and the rig's console, keyboard and runner stay in use.
    rig.session = std::make_unique<Session>(
        SessionServices{rig.clock, HostFileSystem(), rig.console, rig.keyboard, rig.runner}, c.args,
        rig.dir.path());
    bool chosen = false, local = false;
    // The hook must be set before Load. It records the mode at the moment the line is chosen,
    // which has to happen even in the runs that fail, so that the message has somewhere to go.
    rig.session->from_main.line_chosen = [&](Session& s) {
      chosen = true;
      local = s.user.local_mode;
    };
    // Queued in advance so that a wait for a key during Load finds one.
    rig.keyboard.Type(" ");
    // Load does not come back normally in these rows; ExitCodeOf turns the end of the door into a
    // number to compare.
    EXPECT_EQ(ExitCodeOf([&] { rig.Load(); }), c.exit_code);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(local, c.local);
    EXPECT_NE(rig.Screen().find(c.screen), std::string::npos) << rig.Screen();
  }
}

}  // namespace
}  // namespace plim
