// DOOR32.SYS as BBSes write it: comm types, handles, emulation numbers and words, endings.
#include <gtest/gtest.h>

#include "doorenv/drop_files.h"
#include "drop_file_fixtures.h"

namespace plim {
namespace {

using test::JoinLines;

// Feeds eleven-line drop files with a varying comm type, handle and emulation to the parser, and
// checks the user and the line choice it fills in. The parser writes over what these two already
// hold, and a value that is missing or unknown leaves its field alone, so the tests start from
// fresh or deliberately different ones. Type and handle together choose the line. The name check
// tells this format from others by the path alone.
std::vector<std::string> Door32(const std::string& type, const std::string& handle, const std::string& emu) {
  return {type, handle, "115200", "Linux BBS 3.04", "7", "Jane Caller", "Janie", "90", "45", emu, "4"};
}

TEST(Door32SysTest, ReadsEveryField) {
  DoorUser u;
  LineChoice line;
  ParseDoor32Sys(JoinLines(Door32("2", "7", "1")), u, line);
  EXPECT_FALSE(u.local_mode);
  EXPECT_EQ(u.baud, 115200u);
  EXPECT_EQ(u.record_number, 7);
  EXPECT_EQ(u.user_name, "Jane Caller");
  EXPECT_EQ(u.first_name, "Jane");
  EXPECT_EQ(u.last_name, "Caller");
  EXPECT_EQ(u.alias, "Janie");
  EXPECT_EQ(u.security_level, 90);
  EXPECT_EQ(u.minutes_left, 45);
  EXPECT_EQ(u.seconds_left, 2700);
  EXPECT_EQ(u.emulation, Emulation::kAnsi);
  EXPECT_EQ(u.node, 4);
  EXPECT_EQ(u.bbs_name, "The_BBS");  // line 4 is the software, not the BBS's name
  EXPECT_EQ(line, (LineChoice{LineKind::kSocket, 7, true}));
}

TEST(Door32SysTest, CommTypeAndHandleChooseTheLine) {
  // Type 0 is local, 1 serial and 2 a telnet socket. A socket handle of 0, -1 or junk falls back
  // to standard input and output without telnet, and so does a serial handle of -1. 300 is kept
  // whole, not cut to 8 bits.
  struct Case {
    const char* type;
    const char* handle;
    bool local;
    LineChoice line;
  } cases[] = {
      {"0", "0", true, {LineKind::kLocal, -1, false}},
      {"2", "5", false, {LineKind::kSocket, 5, true}},
      {"2", "-1", false, {LineKind::kStdio, -1, false}},
      {"2", "0", false, {LineKind::kStdio, -1, false}},
      {"1", "3", false, {LineKind::kSerial, 3, false}},
      {"1", "-1", false, {LineKind::kStdio, -1, false}},
      {"2", "junk", false, {LineKind::kStdio, -1, false}},
      {"2", "300", false, {LineKind::kSocket, 300, true}},
  };
  for (const auto& c : cases) {
    DoorUser u;
    // Starting from the opposite mode shows that the parser sets it in both directions.
    u.local_mode = !c.local;
    LineChoice line;
    ParseDoor32Sys(JoinLines(Door32(c.type, c.handle, "1"), "\n"), u, line);
    EXPECT_EQ(u.local_mode, c.local) << c.type << " " << c.handle;
    // The port has to follow the mode: a remote user left with port 0 would be given no
    // connection.
    EXPECT_EQ(u.com_port == 0, c.local) << c.type << " " << c.handle;
    EXPECT_EQ(line, c.line) << c.type << " " << c.handle;
  }
}

TEST(Door32SysTest, UnknownCommTypeLeavesTheConnectionAlone) {
  DoorUser u;
  u.local_mode = false;
  u.com_port = 2;
  LineChoice line;
  ParseDoor32Sys(JoinLines(Door32("9", "5", "1")), u, line);
  EXPECT_FALSE(u.local_mode);
  EXPECT_EQ(u.com_port, 2);
  // Handle 5 is a good number, but without a known type it is not used.
  EXPECT_EQ(line, LineChoice{});
}

TEST(Door32SysTest, EmulationAsNumberOrWord) {
  struct Case {
    const char* text;
    Emulation emulation;
  } cases[] = {{"0", Emulation::kAscii},   {"1", Emulation::kAnsi},    {"2", Emulation::kAvatar},
               {"3", Emulation::kRip},     {"4", Emulation::kMax},     {"ASCII", Emulation::kAscii},
               {"ANSI", Emulation::kAnsi}, {"ansi", Emulation::kAnsi}, {"Avatar", Emulation::kAvatar},
               {"RIP", Emulation::kRip},   {"MAX", Emulation::kMax}};
  for (const auto& c : cases) {
    DoorUser u;
    // The start value always differs from the expected one, so a parser that left the field alone
    // would fail.
    u.emulation = Emulation::kMax;
    if (c.emulation == Emulation::kMax) u.emulation = Emulation::kAscii;
    LineChoice line;
    ParseDoor32Sys(JoinLines(Door32("2", "5", c.text)), u, line);
    EXPECT_EQ(u.emulation, c.emulation) << c.text;
  }
  DoorUser u;
  LineChoice line;
  // A fresh user already has ANSI, which is why that is the value left here.
  ParseDoor32Sys(JoinLines(Door32("2", "5", "VT100")), u, line);
  EXPECT_EQ(u.emulation, Emulation::kAnsi);  // unknown word: the emulation stays
}

TEST(Door32SysTest, TwelfthEmptyLineAndLfEndingsAreAccepted) {
  auto lines = Door32("2", "6", "ANSI");
  // Fields are taken by their position from the top, so a line after the node shifts nothing.
  lines.push_back("");
  for (const char* eol : {"\n", "\r\n"}) {
    DoorUser u;
    LineChoice line;
    ParseDoor32Sys(JoinLines(lines, eol), u, line);
    EXPECT_EQ(u.node, 4);
    EXPECT_EQ(u.user_name, "Jane Caller");
    EXPECT_EQ(line.descriptor, 6);
  }
}

// The Linux host writes the user name on lines 6 and 7 and the words on line 10.
TEST(Door32SysTest, HostFormWithSameNameTwice) {
  DoorUser u;
  LineChoice line;
  ParseDoor32Sys("2\n4\n38400\nMaximus 3.04\n1\nSam Sysop\nSam Sysop\n100\n60\nASCII\n1\n", u, line);
  EXPECT_EQ(u.user_name, "Sam Sysop");
  EXPECT_EQ(u.alias, "Sam Sysop");
  EXPECT_EQ(u.emulation, Emulation::kAscii);
  EXPECT_EQ(line, (LineChoice{LineKind::kSocket, 4, true}));
}

TEST(Door32SysTest, ShortAndEmptyFilesKeepDefaults) {
  DoorUser d;
  // The last file has empty lines where the name, alias and level belong: they count as not given,
  // not as an empty name or level 0.
  for (const char* content : {"", "2\n", "2\n5\n\n\n\n\n\n\n"}) {
    DoorUser u;
    LineChoice line;
    ParseDoor32Sys(content, u, line);
    EXPECT_EQ(u.user_name, d.user_name) << content;
    // Without an alias of its own the user gets the user name as alias, hence the comparison with
    // user_name.
    EXPECT_EQ(u.alias, d.user_name) << content;
    EXPECT_EQ(u.security_level, d.security_level) << content;
    EXPECT_EQ(u.minutes_left, d.minutes_left) << content;
    EXPECT_EQ(u.node, d.node) << content;
  }
}

TEST(Door32SysTest, NameRecognisedInAnyCase) {
  EXPECT_TRUE(IsDoor32Name("C:\\NODE1\\DOOR32.SYS"));
  EXPECT_TRUE(IsDoor32Name("/srv/bbs/run/tmp/node01/door32.sys"));
  EXPECT_TRUE(IsDoor32Name("Door32.Sys"));
  // Only the last part of the path counts; a directory called door32.sys does not change the
  // format of the DOOR.SYS inside it.
  EXPECT_FALSE(IsDoor32Name("/srv/door32.sys/DOOR.SYS"));
  EXPECT_FALSE(IsDoor32Name("DOOR.SYS"));
}

}  // namespace
}  // namespace plim
