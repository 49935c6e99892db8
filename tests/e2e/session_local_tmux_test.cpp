// The real door in local mode on the demo BBS, in a terminal (tmux): the sysop's screen is
// rendered and the keyboard read raw, as "make demo" runs it. The test types keys with
// tmux and reads the screen back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "doorenv/caller_settings.h"
#include "e2e/session_demo.h"
#include "platform/file.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace plim {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using test::TmuxSession;

TEST(SessionLocal, DemoInATerminal) {
  if (!FindProgramOnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  std::string demo;
  ASSERT_TRUE(test::BuildDemoBbs(dir, &demo));
  const std::string exit_file = demo + "/exit.txt";
  TmuxSession tmux(dir.Sub("tmux.sock"), "cd " + demo + " && " + test::BuiltProgram("plim") +
                                             " /D=DOOR.SYS; echo EXIT=$? > " + exit_file + "; sleep 30");

  // The menu is drawn, with the caller's status line.
  ASSERT_TRUE(tmux.WaitFor("QWK Command:")) << tmux.Screen();
  std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("P  L  I  M      F o r     M  a  x    [Linux]"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Download packet"), std::string::npos);
  EXPECT_NE(screen.find("Archiver        : ZIP"), std::string::npos);
  EXPECT_NE(screen.find("User: Jim Caller"), std::string::npos);

  // T toggles the prompt.
  tmux.Type("t");
  ASSERT_TRUE(tmux.WaitFor("BlueWave Command:")) << tmux.Screen();
  tmux.Type("T");
  ASSERT_TRUE(tmux.WaitFor("QWK Command:")) << tmux.Screen();

  // I shows qwk.inf with its macros expanded, page by page.
  tmux.Type("i");
  ASSERT_TRUE(tmux.WaitFor("[Q]uit [T]op [B]ottom [P]revious [M]ore")) << tmux.Screen();
  screen = tmux.Screen();
  EXPECT_NE(screen.find("Offline mail on Muffin Demo BBS"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Hello Jim Caller, you are on node 1"), std::string::npos);
  tmux.Type("m");
  ASSERT_TRUE(tmux.WaitFor("Have fun!")) << tmux.Screen();
  tmux.Type("m");
  ASSERT_TRUE(tmux.WaitFor("QWK Command:")) << tmux.Screen();

  // C and its screens.
  tmux.Type("c");
  ASSERT_TRUE(tmux.WaitFor("Configure Command:")) << tmux.Screen();
  tmux.Type("l");
  ASSERT_TRUE(tmux.WaitFor("Enter Maximum Number of Messages For Your QWK pack ?")) << tmux.Screen();
  tmux.Type("250");
  tmux.Enter();
  ASSERT_TRUE(tmux.WaitFor("Maximum Messages set to 250")) << tmux.Screen();
  tmux.Type(" ");
  ASSERT_TRUE(tmux.WaitFor("Configure Command:")) << tmux.Screen();
  tmux.Type("o");
  ASSERT_TRUE(tmux.WaitFor("Do you want the LATEST INFO file included ?")) << tmux.Screen();
  tmux.Type("yny");
  tmux.Enter();
  ASSERT_TRUE(tmux.WaitFor("Configure Command:")) << tmux.Screen();
  tmux.Type("d");
  ASSERT_TRUE(tmux.WaitFor("Choosing Message Bases")) << tmux.Screen();
  // The title comes first; the page of areas follows it.
  EXPECT_TRUE(tmux.WaitFor("MUFFIN ECHO")) << tmux.Screen();
  screen = tmux.Screen();
  EXPECT_EQ(screen.find("SYSOP ONLY"), std::string::npos) << "an area the caller may not use is listed";
  tmux.Type("1,2");
  tmux.Enter();
  ASSERT_TRUE(tmux.WaitFor("\u221A")) << tmux.Screen();  // the check mark of a tagged area
  tmux.Type("q");
  ASSERT_TRUE(tmux.WaitFor("Configure Command:")) << tmux.Screen();
  tmux.Type("s");
  ASSERT_TRUE(tmux.WaitFor("Modem")) << tmux.Screen();
  tmux.Type("y");
  ASSERT_TRUE(tmux.WaitFor("Configure Command:")) << tmux.Screen();
  tmux.Type("q");
  ASSERT_TRUE(tmux.WaitFor("Xfer Protocol   : YModem")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Packet Size     : 250"), std::string::npos);

  // Q saves plimuser.dat and ends the door normally.
  tmux.Type("q");
  for (int i = 0; i < 400 && !IsRegularFile(exit_file); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(test::ReadText(exit_file), "EXIT=0\n");
  auto bytes = ReadWholeFile(demo + "/plimuser.dat");
  ASSERT_TRUE(bytes.ok());
  ASSERT_EQ(bytes->size(), kUserSettingsSize);
  const UserSettings saved = DecodeUserSettings(bytes->data());
  EXPECT_EQ(saved.name, "Jim Caller");
  EXPECT_EQ(saved.level, 10);
  EXPECT_EQ(saved.protocol, 2);
  EXPECT_TRUE(saved.IsTagged(1));
  EXPECT_TRUE(saved.IsTagged(2));
  EXPECT_FALSE(saved.IsTagged(3));
  EXPECT_EQ(saved.include_latest, 1);
  EXPECT_EQ(saved.include_welcome, 0);
  EXPECT_EQ(saved.include_logoff, 1);
  EXPECT_EQ(saved.include_new_files, 0);
  const std::string log = test::ReadText(demo + "/plim.log");
  EXPECT_NE(log.find("Toggling package type"), std::string::npos);
  EXPECT_NE(log.find("Set default areas"), std::string::npos);
}

}  // namespace
}  // namespace plim
