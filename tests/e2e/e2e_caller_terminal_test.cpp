// End to end, the caller's side of the set-up: today's terminals (UTF-8, any screen size),
// the host's Door.Sys with its long line 14, stray keys that cost a prompt and not a
// screen, and --help, /? and --version without a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>

#include "doorenv/caller_settings.h"
#include "e2e/e2e_flow.h"
#include "e2e/e2e_packets.h"
#include "e2e/e2e_rig.h"
#include "e2e/e2e_text.h"
#include "platform/byte_codec.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

using std::chrono::seconds;

bool WriteText(const std::string& path, const std::string& text) {
  return WriteWholeFile(path, Bytes(text.begin(), text.end())).ok();
}

// A stray key at the main menu draws the prompt again, not the menu: 10,000 of them cost
// the caller's line at most a prompt (with its cursor move) each.
TEST(MainMenuKeys, TenThousandInvalidKeysCostAPromptEach) {
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  door.caller().Drain(std::chrono::milliseconds(200));
  const std::size_t start = door.caller().output().size();
  constexpr int kKeys = 10000;
  for (int sent = 0; sent < kKeys; sent += 500) {
    door.caller().Send(std::string(500, 'x'));
    door.caller().Drain(std::chrono::milliseconds(20));
  }
  door.caller().Send("T");  // a command: the whole menu, with the other prompt
  ASSERT_TRUE(door.caller().Expect("BlueWave Command: ", seconds(30))) << Printable(door.caller().Unread());
  const std::size_t used = door.caller().output().size() - start;
  const std::size_t prompt = std::string("\x1b[19;5HQWK Command: ").size();
  EXPECT_LE(used, kKeys * (prompt + 8) + 4000) << used;
  EXPECT_GE(used, kKeys * prompt);  // every key was answered
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);
  // Q says goodbye and leaves the caller's terminal in its plain colours.
  const std::string tail = door.caller().output().substr(door.caller().output().size() - 200);
  EXPECT_NE(tail.find("Goodbye, Jim!"), std::string::npos) << Printable(tail);
  EXPECT_NE(tail.rfind("\x1b[0m"), std::string::npos);
}

// Without a terminal, --help, /? and --version print on standard output and end at once.
TEST(CommandLineManners, HelpAndVersionAnswerAtOnceWithoutATerminal) {
  TempDir dir;
  for (const char* arg : {"--help", "/?", "--version", "-?"}) {
    SCOPED_TRACE(arg);
    const std::string out = dir.Sub("out.txt");
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = std::system(
        ("cd " + dir.path() + " && " + BuildProgram("plim") + " '" + arg + "' </dev/null >" + out + " 2>&1")
            .c_str());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, seconds(5));
    EXPECT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    auto text = ReadWholeFile(out);
    ASSERT_TRUE(text.ok());
    const std::string s(text->begin(), text->end());
    EXPECT_NE(s.find(std::string(arg) == "--version" ? "plim 2.00" : "/D={Node Work Path}"),
              std::string::npos)
        << s;
    // Nothing of a session: no log in the directory it ran in.
    EXPECT_FALSE(PathExistsOnDisk(dir.Sub("plim.log")));
  }
}

// A caller whose terminal answers the UTF-8 probe as a UTF-8 terminal gets the door's
// screens in UTF-8 (box characters as their UTF-8 forms, no raw CP437 byte); one that
// answers as a CP437 terminal gets CP437. Charset= in plim.ini overrides the probe.
TEST(CallerCharset, Utf8TerminalGetsUtf8ScreensCp437TerminalCp437) {
  struct Case {
    const char* name;
    bool utf8_terminal;
    const char* ini;
    bool utf8;
  } cases[] = {{"utf8 terminal", true, "", true},
               {"cp437 terminal", false, "", false},
               {"forced cp437", true, "Charset=cp437\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorSetup setup;
    setup.utf8_terminal = c.utf8_terminal;
    setup.extra_ini = c.ini;
    E2eDoor door(setup);
    ASSERT_TRUE(door.ok()) << door.error();
    if (std::string(c.ini).empty()) {
      ASSERT_TRUE(door.Start());
      ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
    } else {
      // No UTF-8 probe is sent when plim.ini decides.
      ASSERT_TRUE(door.Start());
      for (int probe = 0; probe < 2; ++probe) {
        ASSERT_TRUE(door.caller().Expect("\x1b[6n"));
        door.caller().Send("\x1b[25;80R");
      }
      ASSERT_TRUE(door.caller().Expect("Command: ", seconds(15))) << Printable(door.caller().output());
    }
    const std::string& out = door.caller().output();
    const std::size_t menu = out.rfind("\x1b[2J");
    ASSERT_NE(menu, std::string::npos);
    const std::string screen = out.substr(menu);
    // The menu box: its corner and the title bar's frame line.
    const std::string corner_utf8 = "\xE2\x94\x8C";  // U+250C
    const std::string rule_utf8 = "\xE2\x94\x80";    // U+2500
    EXPECT_EQ(screen.find(corner_utf8) != std::string::npos, c.utf8) << Printable(screen);
    EXPECT_EQ(screen.find(rule_utf8 + rule_utf8) != std::string::npos, c.utf8);
    EXPECT_EQ(screen.find('\xDA') != std::string::npos, !c.utf8);
    if (c.utf8) {
      // Every byte above 0x7F is part of a well-formed UTF-8 sequence.
      for (std::size_t i = 0; i < screen.size();) {
        const auto b = static_cast<unsigned char>(screen[i]);
        const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 0;
        ASSERT_NE(len, 0u) << "byte " << i;
        for (std::size_t k = 1; k < len; ++k)
          ASSERT_EQ(static_cast<unsigned char>(screen[i + k]) >> 6, 0x2u) << "byte " << i + k;
        i += len;
      }
    }
    door.caller().Send("Q");
    EXPECT_EQ(door.caller().Wait(), 0);
    EXPECT_NE(door.Log().find(std::string("Character Set........: ") + (c.utf8 ? "UTF-8" : "CP437")),
              std::string::npos)
        << door.Log();
  }
}

// A caller's terminal of 132 x 50: the status line is drawn on row 50 of the sysop's
// screen, across 132 columns, and a page of a text file fills the taller screen.
TEST(ScreenSize, TerminalOf132By50GetsItsStatusLineOnRow50) {
  LocalConsolePty console;
  ASSERT_TRUE(console.ok());
  DoorSetup setup;
  setup.screen_rows = 50;
  setup.screen_columns = 132;
  setup.extra_ini = "LocalConsole=" + console.path() + "\n";
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  std::string info;
  for (int n = 1; n <= 100; ++n) info += "Line " + std::to_string(n) + "\r\n";
  ASSERT_TRUE(WriteText(JoinPath(door.start_dir(), "qwk.inf"), info));
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  door.caller().Drain(std::chrono::milliseconds(300));
  const std::string shown = console.Output();
  const std::size_t row50 = shown.rfind("\x1b[50;1H");
  ASSERT_NE(row50, std::string::npos) << Printable(shown);
  const std::string status = StripAnsi(shown.substr(row50, 400));
  EXPECT_EQ(status.rfind(" User:", 0), 0u) << Printable(status);
  EXPECT_NE(status.find("Jim Caller"), std::string::npos);
  EXPECT_NE(door.Log().find("Screen Size..........: 132x50"), std::string::npos) << door.Log();

  // The pager: 21 lines on 25 rows, so 46 on 50.
  const std::size_t before = door.caller().output().size();
  door.caller().Send("I");
  ASSERT_TRUE(door.caller().Expect("ore ")) << Printable(door.caller().Unread());
  const std::string page = StripAnsi(door.caller().output().substr(before));
  EXPECT_NE(page.find("Line 46\r\n"), std::string::npos) << Printable(page);
  EXPECT_EQ(page.find("Line 47\r\n"), std::string::npos) << Printable(page);
  door.caller().Send("Q");
  ASSERT_TRUE(door.caller().Expect("Command: "));
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);
}

// The host's Door.Sys: line 14 is the 16-byte digest plus the next byte of the user record
// (17 bytes), here with a LF in it; on a local logon (COM0) the next field must not become
// the level (500 is the node file's sysop level there). A caller the node's last-user
// record names gets that record (keys, last-read slot, level); another caller the drop
// file's level.
TEST(HostDoorSys, SeventeenByteLineFourteenWithALineFeedOnALocalLogon) {
  struct Case {
    const char* name;
    const char* level;
    int stored_level;
  } cases[] = {{"Jane Local", "20", 20}, {"Jim Caller", "20", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    E2eDoor door(DoorSetup{});
    ASSERT_TRUE(door.ok()) << door.error();
    const std::string digest("\x9e\x10\x7d\x9d\x37\x2b\xb6\x82\x6b\xd8\x1d\x35\x42\x0a\x3f\xc1\x05", 17);
    const std::vector<std::string> lines = {"COM0:",
                                            "0",
                                            "8",
                                            "1",
                                            "0",
                                            "Y",
                                            "Y",
                                            "Y",
                                            "Y",
                                            c.name,
                                            "Anytown",
                                            "000-000-0000",
                                            "000-000-0000",
                                            digest,
                                            c.level,
                                            "500",
                                            "12/22/26",
                                            "3600",
                                            "60",
                                            "GR",
                                            "24",
                                            "N",
                                            "1",
                                            "1",
                                            "12/31/99",
                                            "1"};
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    const std::string path = door.Path("Door.Sys");
    ASSERT_TRUE(WriteText(path, text));
    door.UseDropFile(path);
    ASSERT_TRUE(door.Start(CallerLine::kPty));
    ASSERT_TRUE(door.caller().Expect("Command: ", seconds(15))) << Printable(door.caller().output());
    door.caller().Send("Q");
    EXPECT_EQ(door.caller().Wait(), 0);
    auto bytes = ReadWholeFile(JoinPath(door.start_dir(), "plimuser.dat"));
    ASSERT_TRUE(bytes.ok());
    bool found = false;
    for (std::size_t at = 0; at + kUserSettingsSize <= bytes->size(); at += kUserSettingsSize) {
      const UserSettings u = DecodeUserSettings(bytes->data() + at);
      if (u.name != c.name) continue;
      found = true;
      EXPECT_EQ(u.level, c.stored_level);
    }
    EXPECT_TRUE(found) << c.name;
  }
}

// A UTF-8 caller's transfers pass untouched: a Zmodem download (its CRCs check every byte)
// arrives whole and the packet unpacks.
TEST(CallerCharset, Utf8CallersDownloadIsNotTranslated) {
  if (!HaveProgram("rz") || !HaveProgram("7z") || !HaveProgram("unzip"))
    GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  DoorSetup setup;
  setup.utf8_terminal = true;
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  ASSERT_TRUE(AnswerUpToTransfer(door, 0)) << Printable(door.caller().output());
  const std::string received = door.Path("caller");
  EXPECT_EQ(door.RunOnLine({"rz", "-b", "-y"}, received), 0);
  ASSERT_TRUE(BackToMenu(door)) << Printable(door.caller().Unread());
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);
  const std::vector<std::string> got = FileNames(received);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(UnpackZip(JoinPath(received, got[0]), door.Path("unpacked"))) << got[0];
  EXPECT_NE(door.Log().find("Character Set........: UTF-8"), std::string::npos);
  EXPECT_NE(door.Log().find("Result of transfer:OK"), std::string::npos);
}

}  // namespace
}  // namespace plim::test
