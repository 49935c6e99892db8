// A whole local session for the menu tests: a fixture BBS in a temporary start directory
// with plim.ini, NODE1.CTL and the caller's DOOR.SYS (a local session on COM0), the
// session object over a console buffer, a queued keyboard, a fake clock and a recording
// process runner. Archiver programs are real programs found on PATH ("true", "false").
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "doorenv/caller_settings.h"
#include "doorenv/node_control.h"
#include "fixture/fixture_builder.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/process_end.h"
#include "session/session.h"
#include "session/session_load.h"
#include "support/exit_code_of.h"
#include "support/recording_process_runner.h"
#include "support/temp_dir.h"

namespace plim::test {

// `count` plain Squish areas "Area <n>" open to the Normal class.
inline std::string AreasDescription(int count, const std::string& extra = "") {
  std::string d =
      "sysop Sam Sysop\nsystem Test BBS\npacket TESTBBS\nclass Normal 10\nclass Privil 30\nclass Sysop 100\n";
  for (int n = 1; n <= count; ++n)
    d +=
        "area A" + std::to_string(n) + "\n  access Normal\n  desc Area " + std::to_string(n) + "\n  nobase\n";
  return d + extra;
}

struct SessionRig {
  SessionRig() {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  // Writes the BBS and the door's files; `ini` lines come first in plim.ini (they win).
  void Build(const std::string& description, const std::string& ini = "", int level = 10,
             const std::string& name = "Jim Caller") {
    auto b = BuildFixtureBbsFromText(description, dir.Sub("bbs"), clock);
    ASSERT_TRUE(b.ok()) << b.status().ToString();
    built = *b;
    std::string text =
        "[general]\n" + ini + "PrmPath=" + built.prm_door_path +
        "\nLastUserPath=" + built.last_user_door_path + "\nWorkDirectory=" + dir.Sub("work") +
        "\nDstPath=" + dir.Sub("dl") +
        "\nzipcompress=true\nzipuncompress=true\nlhacompress=true\nrarcompress=true\narjcompress=true\n";
    for (char c = 'A'; c <= 'Z'; ++c)
      if (!built.drives.Drive(c).empty())
        text += std::string("Drive") + c + "=" + built.drives.Drive(c) + "\n";
    dir.Write("plim.ini", text);
    ASSERT_TRUE(MakeDirectories(dir.Sub("work")).ok());
    NodeControl node = DefaultNodeControl(clock.Now());
    node.sysop_first_name = "Sam";
    node.sysop_last_name = "Sysop";
    node.sysop_level = 100;
    node.bbs_name = "Test BBS";
    ASSERT_TRUE(WriteWholeFile(dir.Sub("NODE1.CTL"), EncodeNodeControl(node)).ok());
    std::string door_sys;
    const std::string lines[] = {"COM0:", "0",        "8",    "1",  "0",
                                 "Y",     "Y",        "Y",    "Y",  name,
                                 "Town",  "1",        "2",    "",   std::to_string(level),
                                 "1",     "12/22/26", "3600", "60", "GR"};
    for (const auto& l : lines) door_sys += l + "\r\n";
    dir.Write("DOOR.SYS", door_sys);
    session = std::make_unique<Session>(SessionServices{clock, HostFileSystem(), console, keyboard, runner},
                                        std::vector<std::string>{"/D=" + dir.Sub("DOOR.SYS")}, dir.path());
  }

  // Clears the local screen between screens of one test.
  static void Reset(SessionRig& rig) { rig.console.Clear(); }

  // The session load with the identity texts set (what MainMenu does before its menu).
  void Load();

  // The caller's settings record as stored in plimuser.dat (the first one).
  UserSettings StoredSettings() {
    auto bytes = ReadWholeFile(dir.Sub(kCallerSettingsFileName));
    EXPECT_TRUE(bytes.ok());
    if (!bytes.ok() || bytes->size() < kUserSettingsSize) return {};
    return DecodeUserSettings(bytes->data());
  }

  // Every row of the local screen.
  std::string Screen() const {
    std::string s;
    for (int y = 1; y <= kConsoleRows; ++y) s += console.RowTextTrimmed(y) + "\n";
    return s;
  }

  TempDir dir;
  FakeClock clock{1700000000};  // Tuesday 2023-11-14
  Console console;
  QueuedKeyboard keyboard;
  RecordingProcessRunner runner;
  BuiltFixture built;
  std::unique_ptr<Session> session;
};

}  // namespace plim::test
