// The main menu and the session load: keys, the packet kind toggle, the packet name, the
// archiver check, the settings saved at Q, the caller's level from the BBS, the work
// directory check.
#include "session/main_menu.h"

#include <gtest/gtest.h>

#include "doorenv/caller_settings.h"
#include "platform/host_files.h"
#include "session/packet_name.h"
#include "session/session_rig.h"
#include "session/work_directory.h"

namespace plim {
namespace {

using test::AreasDescription;
using test::ExitCodeOf;
using test::SessionRig;

std::string LogText(SessionRig& rig) {
  auto bytes = ReadWholeFile(ResolveCase(rig.dir.Sub("plim.log")));
  return bytes.ok() ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(MainMenu, QuitSavesTheSettingsOfANewCaller) {
  SessionRig rig;
  rig.Build(AreasDescription(3));
  rig.keyboard.Type("Q");
  EXPECT_EQ(ExitCodeOf([&] { MainMenu(*rig.session); }), -1);
  const UserSettings stored = rig.StoredSettings();
  EXPECT_EQ(stored.name, "Jim Caller");
  EXPECT_EQ(stored.level, 10);
  EXPECT_EQ(stored.archiver, 0);
  EXPECT_EQ(stored.protocol, 0);
  EXPECT_EQ(LogText(rig).find("Picked Archiver"), std::string::npos);
}

TEST(MainMenu, EnterUndefinedAndLowerCaseKeys) {
  SessionRig rig;
  rig.Build(AreasDescription(3));
  rig.keyboard.Type("\rxZ9 t");
  // After those keys the menu waits for more: the inactivity time-out ends the test run.
  EXPECT_EQ(ExitCodeOf([&] { MainMenu(*rig.session); }), 5);
  EXPECT_EQ(rig.session->menu.packet_kind, PacketKind::kBlueWave);  // only "t" did anything
  EXPECT_FALSE(rig.session->menu.quit_requested);
  const std::string log = LogText(rig);
  EXPECT_NE(log.find("Toggling package type"), std::string::npos);
  EXPECT_EQ(log.find("Read information"), std::string::npos);
  // The menu is on screen with the BlueWave prompt.
  EXPECT_NE(rig.console.RowText(19).find("BlueWave Command: "), std::string::npos) << rig.Screen();
}

// After chat the caller is asked to press a key to redraw the screen: that key redraws the
// menu and runs nothing (Q there once logged the caller off); the next Q quits.
TEST(MainMenu, KeyAfterChatOnlyRedraws) {
  for (const char* after_chat : {"Q", "QQ"}) {
    SCOPED_TRACE(after_chat);
    SessionRig rig;
    rig.Build(AreasDescription(2));
    rig.keyboard.TypeExtended(0x3D);  // F3: chat
    rig.keyboard.Type("\x1b");        // ESC on the sysop's keyboard ends it
    rig.keyboard.Type(after_chat);
    const int code = ExitCodeOf([&] { MainMenu(*rig.session); });
    if (std::string(after_chat) == "Q") {
      // Still in the menu, drawn again: only the inactivity time-out ends the test.
      EXPECT_EQ(code, 5);
      EXPECT_NE(rig.console.RowText(19).find("QWK Command: "), std::string::npos) << rig.Screen();
    } else {
      EXPECT_EQ(code, -1);
    }
    EXPECT_NE(LogText(rig).find("SysOp Chatting With Caller"), std::string::npos);
  }
}

TEST(MainMenu, ToggleTwiceReturnsAndNameFollows) {
  SessionRig rig;
  rig.Build(AreasDescription(2));
  rig.Load();
  Session& s = *rig.session;
  ASSERT_EQ(s.menu.packet_kind, PacketKind::kQwk);  // qwktype missing: QWK
  NamePacket(s);
  EXPECT_EQ(s.menu.packet_file_name, "TESTBBS.QW0");  // a local session has node word 0
  DispatchMainMenuKey(s, 'T');
  NamePacket(s);
  EXPECT_EQ(s.menu.packet_file_name, "TESTBBS.tu0");  // Tuesday
  DrawMainMenu(s);
  EXPECT_NE(rig.console.RowText(19).find("BlueWave Command: "), std::string::npos);
  DispatchMainMenuKey(s, 't');
  EXPECT_EQ(s.menu.packet_kind, PacketKind::kQwk);
  DrawMainMenu(s);
  EXPECT_NE(rig.console.RowText(19).find("QWK Command: "), std::string::npos);
}

TEST(MainMenu, PacketExtensionFromTheNodeWord) {
  SessionRig rig;
  rig.Build(AreasDescription(1));
  rig.Load();
  Session& s = *rig.session;
  s.user.local_mode = false;
  s.bbs.last_user = LastUserRecord{};
  const struct {
    std::uint16_t word;
    PacketKind kind;
    const char* extension;
  } cases[] = {
      {1, PacketKind::kQwk, ".QWK"}, {12, PacketKind::kQwk, ".QW1"},     {0, PacketKind::kQwk, ".QW0"},
      {2, PacketKind::kQwk, ".QW2"}, {1, PacketKind::kBlueWave, ".tu1"}, {35, PacketKind::kBlueWave, ".tu3"},
  };
  for (const auto& c : cases) {
    s.bbs.last_user->session_word = c.word;
    s.menu.packet_kind = c.kind;
    EXPECT_EQ(PacketExtension(s), c.extension) << c.word;
  }
  const char* days[] = {".su", ".mo", ".tu", ".we", ".th", ".fr", ".sa"};
  s.bbs.last_user->session_word = 1;
  s.menu.packet_kind = PacketKind::kBlueWave;
  for (int d = 0; d < 7; ++d) {
    rig.clock.SetUnixTime(1699747200 + d * 86400);  // Sunday 2023-11-12 onwards
    EXPECT_EQ(PacketExtension(s), std::string(days[d]) + "1");
  }
}

TEST(MainMenu, RootnameAndPacketNameAreCutTo20) {
  SessionRig rig;
  rig.Build(
      "sysop Sam Sysop\npacket ABCDEFGHIJKLMNOPQRSTUV\nclass Normal 10\narea A\n  access Normal\n  nobase\n");
  rig.Load();
  Session& s = *rig.session;
  s.user.local_mode = false;
  s.bbs.last_user = LastUserRecord{};
  s.bbs.last_user->session_word = 1;
  NamePacket(s);
  EXPECT_EQ(s.menu.rootname, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(s.menu.packet_file_name, "ABCDEFGHIJKLMNOPQRST");
  s.bbs.params.packet_name = "ABCDEFGHIJKLMNOPQR";  // 18 + ".QWK" = 22
  NamePacket(s);
  EXPECT_EQ(s.menu.packet_file_name, "ABCDEFGHIJKLMNOPQR.Q");
}

TEST(MainMenu, SavedArchiverOneForcesTheChoice) {
  SessionRig rig;
  rig.Build(AreasDescription(2), "rarcompress=false\n");
  UserSettings saved = SessionCallerSettings("Jim Caller", "Jim", 10);
  saved.archiver = 1;
  ASSERT_TRUE(WriteWholeFile(rig.dir.Sub(kCallerSettingsFileName), EncodeUserSettings(saved)).ok());
  rig.keyboard.Type("xRQ");  // x is ignored by the archiver screen
  EXPECT_EQ(ExitCodeOf([&] { MainMenu(*rig.session); }), -1);
  EXPECT_EQ(rig.StoredSettings().archiver, 3);
  EXPECT_EQ(rig.session->archivers.archiver_path, FindProgramOnPath(HostFileSystem(), "false").value());
  EXPECT_EQ(rig.session->archivers.unarchiver_path,
            rig.session->archivers.archiver_path);  // RAR packs and unpacks
}

TEST(MainMenu, ValidSavedArchiverIsNotAskedAndProgramsAreFound) {
  SessionRig rig;
  rig.Build(AreasDescription(2), "zipuncompress=false\n");
  rig.keyboard.Type("Q");
  EXPECT_EQ(ExitCodeOf([&] { MainMenu(*rig.session); }), -1);
  EXPECT_EQ(rig.session->archivers.archiver_path, FindProgramOnPath(HostFileSystem(), "true").value());
  EXPECT_EQ(rig.session->archivers.unarchiver_path,
            FindProgramOnPath(HostFileSystem(), "false").value());  // ZIP's own unpacker
}

// A missing archiver program (or a name no program can have) never ends the session: the
// log names it, the caller hears of it when he downloads, and what he set is kept.
TEST(MainMenu, MissingArchiverProgramIsLoggedAndToldAtDownload) {
  for (const char* program : {"no-such-archiver.exe", "tru*"}) {
    SessionRig rig;
    rig.Build(AreasDescription(2), std::string("zipcompress=") + program + "\n");
    UserSettings saved = SessionCallerSettings("Jim Caller", "Jim", 10);
    saved.SetTagged(2, true);
    saved.include_welcome = 1;
    ASSERT_TRUE(WriteWholeFile(rig.dir.Sub(kCallerSettingsFileName), EncodeUserSettings(saved)).ok());
    rig.keyboard.Type("D Q");
    EXPECT_EQ(ExitCodeOf([&] { MainMenu(*rig.session); }), -1) << program;
    EXPECT_EQ(rig.session->archivers.archiver_path, "");
    EXPECT_NE(LogText(rig).find(std::string("Archiver ZIP not found on PATH: ") + program + " (zipcompress)"),
              std::string::npos)
        << LogText(rig);
    EXPECT_EQ(LogText(rig).find("QWK Download"), std::string::npos);  // nothing was scanned or packed
    EXPECT_FALSE(IsRegularFile(rig.dir.Sub("ERROR.LOG")));
    const UserSettings stored = rig.StoredSettings();
    EXPECT_TRUE(stored.IsTagged(2));
    EXPECT_EQ(stored.include_welcome, 1);
    EXPECT_EQ(stored.archiver, 0);
  }
}

TEST(MainMenu, MissingWorkDirectoryEndsWithSix) {
  SessionRig rig;
  rig.Build(AreasDescription(1));
  ASSERT_TRUE(RemoveDirectory(rig.dir.Sub("work")).ok());
  EXPECT_EQ(ExitCodeOf([&] { MainMenu(*rig.session); }), 6);
  EXPECT_NE(rig.Screen().find("No work directory - create one"), std::string::npos);
}

// Each node builds in its own directory under WorkDirectory, so another node's packet in
// the making is never touched.
TEST(MainMenu, NodeWorkDirectoryIsCleanedOfOrdinaryFilesOnly) {
  SessionRig rig;
  rig.Build(AreasDescription(1));
  rig.dir.Write("work/node1/OLD.QWK", "x");
  rig.dir.Write("work/node1/.hidden", "x");
  rig.dir.Write("work/node1/sub/keep.txt", "x");
  rig.dir.Write("work/node2/THEIRS.QWK", "x");
  rig.dir.Write("work/SHARED.TXT", "x");
  rig.keyboard.Type("Q");
  EXPECT_EQ(ExitCodeOf([&] { MainMenu(*rig.session); }), -1);
  EXPECT_EQ(rig.session->WorkDirectoryHost(), rig.dir.Sub("work/node1"));
  EXPECT_FALSE(IsRegularFile(rig.dir.Sub("work/node1/OLD.QWK")));
  EXPECT_TRUE(IsRegularFile(rig.dir.Sub("work/node1/.hidden")));
  EXPECT_TRUE(IsRegularFile(rig.dir.Sub("work/node1/sub/keep.txt")));
  EXPECT_TRUE(IsRegularFile(rig.dir.Sub("work/node2/THEIRS.QWK")));
  EXPECT_TRUE(IsRegularFile(rig.dir.Sub("work/SHARED.TXT")));
}

TEST(MainMenu, InformationFileIsShownAndLogged) {
  SessionRig rig;
  rig.Build(AreasDescription(1));
  rig.dir.Write("qwk.inf", "Hello {USER}\r\n");
  rig.keyboard.Type("iMQ");
  EXPECT_EQ(ExitCodeOf([&] { MainMenu(*rig.session); }), -1);
  EXPECT_NE(LogText(rig).find("Read information file."), std::string::npos);
}

// The level is the BBS's for this session: a stored level never wins, and it is written
// back at Q (which also shows the record is written when nothing else changed).
TEST(SessionLoad, StoredLevelNeverOverridesTheBbs) {
  const struct {
    std::int16_t stored;
    int bbs_level;
  } cases[] = {{100, 10}, {5, 10}, {10, 100}};
  for (const auto& c : cases) {
    SessionRig rig;
    rig.Build(AreasDescription(2, "area Staff\n  access Sysop\n  desc Staff\n  nobase\n"), "", c.bbs_level);
    UserSettings saved = SessionCallerSettings("Jim Caller", "Jim", c.stored);
    saved.SetTagged(1, true);
    ASSERT_TRUE(WriteWholeFile(rig.dir.Sub(kCallerSettingsFileName), EncodeUserSettings(saved)).ok());
    rig.Load();
    Session& s = *rig.session;
    EXPECT_EQ(s.caller_settings.level, c.bbs_level);
    EXPECT_TRUE(s.caller_settings.IsTagged(1));
    EXPECT_EQ(s.Caller().privileged, c.bbs_level == 100);
    EXPECT_EQ(s.CallerHasAccess(3), c.bbs_level == 100);
    s.menu.quit_requested = true;
    MenuLoop(s);
    EXPECT_EQ(rig.StoredSettings().level, c.bbs_level);
    EXPECT_TRUE(rig.StoredSettings().IsTagged(1));
  }
}

TEST(SessionLoad, SessionDefaultsAndSysopNameFromTheBbs) {
  SessionRig rig;
  rig.Build(AreasDescription(1), "qwktype=TRUE\nDefaultPassword=SWORDFISH\n");
  rig.Load();
  Session& s = *rig.session;
  EXPECT_EQ(s.menu.packet_kind, PacketKind::kBlueWave);
  EXPECT_EQ(s.menu.packet_limit, 500);
  EXPECT_EQ(s.user.sysop_name, "Sam Sysop");
  EXPECT_EQ(s.sysop_level, 100);
  EXPECT_EQ(s.menu.rootname, "TESTBBS");
  EXPECT_EQ(s.user.user_name, "Jim Caller");
  EXPECT_TRUE(s.has_area());
  EXPECT_TRUE(s.has_transfer());
  // The configured password is the session's default and appears in no log.
  EXPECT_EQ(LogText(rig).find("SWORDFISH"), std::string::npos);
}

// The alias is the BBS's (here the drop file's line 36): mail to it is the caller's and
// packets carry it. The copy in the settings record counts only when the BBS gives none.
TEST(SessionLoad, TheBbsAliasWinsOverTheStoredCopy) {
  SessionRig rig;
  rig.Build(AreasDescription(1));
  std::string door_sys;
  const std::string lines[] = {"COM0:",      "0",    "8",  "1", "0", "Y",  "Y", "Y",        "Y",
                               "Jim Caller", "Town", "1",  "2", "",  "10", "1", "12/22/26", "3600",
                               "60",         "GR",   "24", "Y", "",  "",   "",  "1",        "",
                               "",           "",     "",   "",  "",  "",   "",  "",         "Jimbo"};
  for (const auto& l : lines) door_sys += l + "\r\n";
  rig.dir.Write("DOOR.SYS", door_sys);
  UserSettings saved = SessionCallerSettings("Jim Caller", "Old Alias", 10);
  saved.SetTagged(1, true);
  ASSERT_TRUE(WriteWholeFile(rig.dir.Sub(kCallerSettingsFileName), EncodeUserSettings(saved)).ok());
  rig.Load();
  EXPECT_EQ(rig.session->caller_settings.alias, "Jimbo");
  EXPECT_TRUE(rig.session->caller_settings.IsTagged(1));  // the record was found all the same
}

// A node control file that names no BBS (its default "The_BBS") gives way to the BBS's own
// name, from max.prm and from the TOML configuration alike; a node file that names one wins.
TEST(SessionLoad, TheBbsOwnNameWinsOverAnUnsetNodeFileName) {
  for (const bool toml : {false, true}) {
    for (const bool node_names_it : {false, true}) {
      SessionRig rig;
      const std::string form = toml ? "form toml\n" : "";
      const std::string ini = toml ? "MaxConfig=" + rig.dir.Sub("bbs") + "\n" : "";
      rig.Build(form + AreasDescription(1).replace(AreasDescription(1).find("system Test BBS"), 15,
                                                   "system Muffin Board"),
                ini);
      NodeControl node = DefaultNodeControl(rig.clock.Now());
      node.sysop_level = 100;
      if (node_names_it) node.bbs_name = "Node Board";
      ASSERT_TRUE(WriteWholeFile(rig.dir.Sub("NODE1.CTL"), EncodeNodeControl(node)).ok());
      rig.Load();
      EXPECT_EQ(rig.session->user.bbs_name, node_names_it ? "Node Board" : "Muffin Board") << toml;
    }
  }
}

TEST(SessionLoad, LocalStartWithoutDropFileIsTheSysop) {
  SessionRig rig;
  rig.Build(AreasDescription(1));
  rig.session = std::make_unique<Session>(
      SessionServices{rig.clock, HostFileSystem(), rig.console, rig.keyboard, rig.runner},
      std::vector<std::string>{"/L"}, rig.dir.path());
  rig.Load();
  EXPECT_EQ(rig.session->user.user_name, "Sam Sysop");
  EXPECT_EQ(rig.session->caller_settings.level, 500);
}

// A local logon on the BBS (COM0) still has the node's last-user record written for the
// caller: his keys and last-read slot come from it; a record of someone else is not used.
TEST(SessionLoad, LocalLogonUsesTheNodesLastUserRecordOfThatCaller) {
  for (const char* recorded : {"Jim Caller", "Someone Else"}) {
    SCOPED_TRACE(recorded);
    SessionRig rig;
    rig.Build(AreasDescription(1, std::string("lastuser 1\n  name ") + recorded +
                                      "\n  alias Jimmy\n  level 30\n  keys AB\n  slot 7\n"));
    rig.Load();
    const Session& s = *rig.session;
    EXPECT_TRUE(s.user.local_mode);
    if (std::string(recorded) == "Jim Caller") {
      ASSERT_TRUE(s.bbs.last_user.has_value());
      EXPECT_EQ(s.bbs.LastReadSlot(), 7u);
      EXPECT_NE(s.bbs.CallerKeys(), 0u);
      EXPECT_EQ(s.caller_settings.alias, "Jimmy");
      EXPECT_EQ(s.caller_settings.level, 30);
    } else {
      EXPECT_FALSE(s.bbs.last_user.has_value());
      EXPECT_EQ(s.bbs.LastReadSlot(), 0u);
      EXPECT_EQ(s.caller_settings.name, "Jim Caller");
      EXPECT_EQ(s.caller_settings.level, 10);
    }
  }
}

// A DOS path whose drive has no DriveX key is read from "/": the log names the missing key.
TEST(SessionLoad, DosPathWithoutItsDriveKeyNamesTheKey) {
  SessionRig rig;
  rig.Build(AreasDescription(1), "WorkDirectory=Q:\\DOORS\\WORK\n");
  rig.Load();
  EXPECT_NE(LogText(rig).find("WorkDirectory=Q:\\DOORS\\WORK: plim.ini has no DriveQ key for the drive Q: of "
                              "Q:\\DOORS\\WORK (DriveQ=/srv/bbs maps it)"),
            std::string::npos)
      << LogText(rig);
  // And the work-directory failure says it too.
  EXPECT_NE(WorkDirectoryProblem(*rig.session).find("no DriveQ key"), std::string::npos);
}

TEST(SessionLoad, DebugTraceWritesDebugTxt) {
  SessionRig rig;
  rig.Build(AreasDescription(1), "Debug=TRUE\n");
  rig.keyboard.Type("Q");
  EXPECT_EQ(ExitCodeOf([&] { MainMenu(*rig.session); }), -1);
  const std::string trace = rig.dir.Read("debug.txt");
  EXPECT_NE(trace.find("{debug}User  :Jim Caller"), std::string::npos) << trace;
  EXPECT_NE(trace.find("{debug}Loading class records"), std::string::npos);
  EXPECT_NE(LogText(rig).find("{debug}Rootname    : TESTBBS"), std::string::npos);
  EXPECT_FALSE(rig.session->debug_trace.is_open());
}

}  // namespace
}  // namespace plim
