// The configuration menu and its prompts: packet limit answers, bulletin questions,
// archiver and protocol choices, Enter and lower-case keys.
#include "session/config_menu.h"

#include <gtest/gtest.h>

#include "platform/host_files.h"
#include "session/archiver_programs.h"
#include "session/main_menu.h"
#include "session/session_rig.h"

namespace plim {
namespace {

using test::AreasDescription;
using test::ExitCodeOf;
using test::SessionRig;

// The configuration menu shows `text` on row 5.
void ConfigurationMenuScreenIs(SessionRig& rig, const std::string& text) {
  // Draws the menu afresh, so the check sees the settings as they are now and not an earlier
  // screen.
  DrawConfigurationMenu(*rig.session);
  EXPECT_NE(rig.console.RowText(5).find(text), std::string::npos) << rig.Screen();
}

TEST(ConfigMenu, PacketLimitAnswers) {
  // A sign is allowed but needs digits after it, and a stray character refuses the whole answer.
  // nullopt stands for no usable number; 99999 is too big for 16 bits and comes back as 32767, the
  // most the type holds.
  const struct {
    const char* answer;
    std::optional<std::int16_t> value;
  } cases[] = {{"250", 250},          {"+250", 250},       {"-5", -5},          {"12*", std::nullopt},
               {"", std::nullopt},    {"-", std::nullopt}, {"+", std::nullopt}, {"9999", 9999},
               {"1 2", std::nullopt}, {"20000", 20000},    {"32767", 32767},    {"99999", 32767},
               {"-32767", -32767}};
  for (const auto& c : cases) EXPECT_EQ(PacketLimitAnswer(c.answer), c.value) << c.answer;
}

TEST(ConfigMenu, PacketLimitScreenSetsTheSessionLimit) {
  const struct {
    const char* keys;
    int limit;
  } cases[] = {
      {"250\r ", 250},     {"+250\r ", 250}, {"-5\r ", -5},       {"12*\r ", 500},
      {"\r ", 500},        {"-\r ", 500},    {"20000\r ", 20000},  // 20,000 new messages in one download
      {"999999\r ", 32767}};  // five digits taken; more than the setting holds: its most
  for (const auto& c : cases) {
    SessionRig rig;
    rig.Build(AreasDescription(1));
    rig.Load();
    // 77 is neither an answer nor the fallback, so 500 after an unusable answer shows that the
    // limit was set back and not left alone. The last space in each key string answers the wait
    // for a key after the message.
    rig.session->menu.packet_limit = 77;
    rig.keyboard.Type(c.keys);
    // -1 means the call returned; another value would be the exit code of an ended process.
    EXPECT_EQ(ExitCodeOf([&] { AskPacketLimit(*rig.session); }), -1);
    EXPECT_EQ(rig.session->menu.packet_limit, c.limit) << c.keys;
    EXPECT_NE(rig.Screen().find("Maximum Messages set to " + std::to_string(c.limit)), std::string::npos);
    EXPECT_NE(rig.Screen().find("This is valid for THIS session ONLY."), std::string::npos);
  }
}

TEST(ConfigMenu, BulletinQuestionsOnlyYSets) {
  SessionRig rig;
  rig.Build(AreasDescription(1));
  rig.Load();
  UserSettings& c = rig.session->caller_settings;
  // Both start at 1, so the zeros below show that Enter and N clear a setting and do not just
  // leave it.
  c.include_welcome = 1;
  c.include_logoff = 1;
  rig.keyboard.Type("y\rqNY");  // latest Y, welcome Enter, (q ignored) logoff N, new files Y
  PickBulletins(*rig.session);
  EXPECT_EQ(c.include_latest, 1);
  EXPECT_EQ(c.include_welcome, 0);
  EXPECT_EQ(c.include_logoff, 0);
  EXPECT_EQ(c.include_new_files, 1);
  // Typed as a small y, shown as a capital.
  EXPECT_NE(rig.Screen().find("Do you want the LATEST INFO file included ? Y"), std::string::npos)
      << rig.Screen();
}

TEST(ConfigMenu, ArchiverChoiceFindsItsPrograms) {
  const struct {
    char key;
    int code;
    const char* packer;
    const char* unpacker;
  } cases[] = {{'Z', 0, "true", "false"},
               {'r', 3, "rarprog", "rarprog"},
               {'A', 4, "arjprog", "arjprog"},
               {'L', 2, "lhaprog", "lhaprog"}};
  for (const auto& c : cases) {
    SessionRig rig;
    rig.Build(AreasDescription(1), "zipuncompress=false\n");
    rig.Load();
    Session& s = *rig.session;
    // Ordinary programs found on PATH fill in for the archivers, a different one for each key so
    // that a mix-up shows. They are set after Load, so the paths checked below have to come from a
    // search made by PickArchiver.
    s.config.rar_compress = "sh";
    s.config.arj_compress = "cat";
    s.config.lha_compress = "ls";
    // x and 1 name no archiver and are passed over, so the prompt is still waiting when the real
    // key comes.
    rig.keyboard.Type(std::string("x1") + c.key);
    PickArchiver(s);
    EXPECT_EQ(s.caller_settings.archiver, c.code);
    const std::string packer = c.code == 0 ? "true" : c.code == 3 ? "sh" : c.code == 4 ? "cat" : "ls";
    EXPECT_EQ(s.archivers.archiver_path, FindProgramOnPath(HostFileSystem(), packer).value());
    // Zip has an unpacker of its own from the configuration line above; the other three unpack
    // with the program that packs, so both paths are the same.
    EXPECT_EQ(s.archivers.unarchiver_path,
              c.code == 0 ? FindProgramOnPath(HostFileSystem(), "false").value() : s.archivers.archiver_path);
  }
}

// Only archivers whose programs are found are offered: their keys are the only ones taken.
TEST(ConfigMenu, ArchiverChoiceOffersOnlyInstalledArchivers) {
  SessionRig rig;
  rig.Build(AreasDescription(1), "lhacompress=no-such-lha.exe\nrarcompress=no-such-rar\n");
  rig.Load();
  Session& s = *rig.session;
  // The old choice is Arj, so the 0 at the end must come from z: L and R are refused because their
  // programs are not found.
  s.caller_settings.archiver = 4;
  rig.keyboard.Type("LRz");
  PickArchiver(s);
  EXPECT_EQ(s.caller_settings.archiver, 0);
  const std::string screen = rig.Screen();
  EXPECT_NE(screen.find("[Z]ip  [A]rj"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("[L]ha"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("[R]ar"), std::string::npos) << screen;
  // The codes are those kept in the settings: 0 is Zip and 4 is Arj.
  EXPECT_EQ(AvailableArchivers(HostFileSystem(), s.config, ProgramSearchPath(HostFileSystem())),
            (std::vector<int>{0, 4}));
}

// With no archiver at all the caller is told, his choice stays, and the log names the keys.
TEST(ConfigMenu, NoArchiverInstalledKeepsTheChoice) {
  SessionRig rig;
  rig.Build(AreasDescription(1),
            "zipcompress=none-1\nlhacompress=none-2\nrarcompress=none-3\narjcompress=none-4\n");
  rig.Load();
  Session& s = *rig.session;
  s.caller_settings.archiver = 4;
  // The space answers the wait after the notice.
  rig.keyboard.Type(" ");
  EXPECT_EQ(ExitCodeOf([&] { PickArchiver(s); }), -1);
  EXPECT_EQ(s.caller_settings.archiver, 4);
  EXPECT_NE(rig.Screen().find("No archiver is installed on this system"), std::string::npos) << rig.Screen();
  auto log = ReadWholeFile(ResolveCase(rig.dir.Sub("plim.log")));
  ASSERT_TRUE(log.ok());
  EXPECT_NE(std::string(log->begin(), log->end()).find("No archiver program found on PATH"),
            std::string::npos);
}

TEST(ConfigMenu, ProtocolChoice) {
  const struct {
    const char* keys;
    int protocol;
  } cases[] = {{"X", 1}, {"y", 2}, {"aZ", 0}};
  for (const auto& c : cases) {
    SessionRig rig;
    rig.Build(AreasDescription(1));
    rig.Load();
    // 9 is none of the expected codes, so even the 0 for Z has to be written by the choice. The a
    // before Z is passed over.
    rig.session->caller_settings.protocol = 9;
    rig.keyboard.Type(c.keys);
    PickProtocol(*rig.session);
    EXPECT_EQ(rig.session->caller_settings.protocol, c.protocol) << c.keys;
  }
}

TEST(ConfigMenu, EnterRedrawsAndLowerCaseWorks) {
  SessionRig rig;
  rig.Build(AreasDescription(1));
  rig.Load();
  // One run of the menu takes all the keys: l asks for the limit and gets 12, Enter and a key for
  // the message; s asks for the protocol and gets x; q leaves.
  rig.keyboard.Type(
      "\rw"
      "l12\r "
      "sx"
      "q");
  EXPECT_EQ(ExitCodeOf([&] { ConfigurationMenu(*rig.session); }), -1);
  EXPECT_EQ(rig.session->menu.packet_limit, 12);
  EXPECT_EQ(rig.session->caller_settings.protocol, 1);
  auto log = ReadWholeFile(ResolveCase(rig.dir.Sub("plim.log")));
  ASSERT_TRUE(log.ok());
  const std::string text(log->begin(), log->end());
  EXPECT_NE(text.find("Set package size"), std::string::npos);
  EXPECT_NE(text.find("Picked Protocol"), std::string::npos);
}

// E turns the Extended QWK files off and on again; the menu shows the state beside the
// list, in both layouts, and the log says what was set.
TEST(ConfigMenu, ExtendedQwkSwitchTogglesAndShowsItsState) {
  for (const bool plain : {false, true}) {
    SessionRig rig;
    rig.Build(AreasDescription(1), plain ? "plainmenu=YES\n" : "");
    rig.Load();
    Session& s = *rig.session;
    // E flips the present state, so the order below, first off and then on, needs a caller who
    // starts with it on.
    ASSERT_TRUE(s.caller_settings.WantsQwke()) << "a new caller gets QWKE";
    const std::string on = plain ? "E = Extended QWK: On" : "Extended QWK: On";
    const std::string off = plain ? "E = Extended QWK: Off" : "Extended QWK: Off";
    ConfigurationMenuScreenIs(rig, on);
    rig.keyboard.Type("eq");
    EXPECT_EQ(ExitCodeOf([&] { ConfigurationMenu(s); }), -1);
    EXPECT_FALSE(s.caller_settings.WantsQwke());
    ConfigurationMenuScreenIs(rig, off);
    rig.keyboard.Type("Eq");
    EXPECT_EQ(ExitCodeOf([&] { ConfigurationMenu(s); }), -1);
    EXPECT_TRUE(s.caller_settings.WantsQwke());
    auto log = ReadWholeFile(ResolveCase(rig.dir.Sub("plim.log")));
    ASSERT_TRUE(log.ok());
    const std::string text(log->begin(), log->end());
    // Both rounds write to the same log, so their order can be compared by position.
    EXPECT_LT(text.find("Set Extended QWK off"), text.find("Set Extended QWK on")) << text;
  }
}

TEST(ConfigMenu, PlainLayoutsOfBothMenus) {
  SessionRig rig;
  rig.Build(AreasDescription(1), "plainmenu=YES\n");
  rig.Load();
  Session& s = *rig.session;
  DrawMainMenu(s);
  // The plain list puts Q before T and I.
  EXPECT_NE(rig.console.RowText(3).find("PLIM     FOR      MAX"), std::string::npos) << rig.Screen();
  // Row 5 holds a command and a setting side by side, so it is checked twice.
  EXPECT_NE(rig.console.RowText(5).find("D = Download Packet"), std::string::npos);
  EXPECT_NE(rig.console.RowText(13).find("Q = Quit"), std::string::npos);
  EXPECT_NE(rig.console.RowText(17).find("I = Information on Mail"), std::string::npos);
  EXPECT_NE(rig.console.RowText(5).find("Packet Size     : 500"), std::string::npos);
  EXPECT_NE(rig.console.RowText(6).find("Archiver        : ZIP"), std::string::npos);
  EXPECT_NE(rig.console.RowText(7).find("Xfer Protocol   : ZModem"), std::string::npos);
  // The layout is chosen at each draw, so changing the switch needs no reload. Quit then stands on
  // row 17, not on row 13.
  s.config.plain_menu = false;
  DrawMainMenu(s);
  EXPECT_NE(rig.console.RowText(3).find("P  L  I  M      F o r     M  a  x    [Linux]"), std::string::npos);
  EXPECT_NE(rig.console.RowText(17).find("Quit"), std::string::npos) << rig.Screen();
}

TEST(ConfigMenu, InformationLines) {
  // A code without a name keeps its label and ends at the colon, with no blank after it; 1 is such
  // a gap between Zip at 0 and Lha at 2.
  EXPECT_EQ(ArchiverLine(1), "Archiver        :");
  EXPECT_EQ(ArchiverLine(4), "Archiver        : ARJ");
  EXPECT_EQ(ProtocolLine(2), "Xfer Protocol   : YModem");
  EXPECT_EQ(ProtocolLine(7), "Xfer Protocol   :");
}

}  // namespace
}  // namespace plim
