// DORINFO#.DEF, DOOR.SYS and MX_USER.DAT: fields, line endings, short and damaged files.
#include "doorenv/drop_files.h"

#include <gtest/gtest.h>

#include <cctype>

#include "doorenv/drop_file_lines.h"
#include "doorenv/exit_codes.h"
#include "drop_file_fixtures.h"
#include "platform/byte_codec.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

using test::DoorSysLines;
using test::DorinfoLines;
using test::JoinLines;

// Feeds drop-file text built in memory to the parsers and compares the DoorUser they fill, field
// by field. A parser writes into the DoorUser it is given and reports a refusal through its return
// value, so a field it does not read still holds what it had before the call. Parser tests
// therefore start here, with local mode off so that a parser turning it on is visible, and take
// expected defaults from a plain DoorUser. The last tests use the Read functions on temporary
// directories, which add file lookup, drive mapping and the texts for a file that cannot be
// opened.
DoorUser Fresh() {
  DoorUser u;
  u.local_mode = false;
  return u;
}

// Fields are found by line number, so the split must keep blank lines: "a\n\nb\n" is three lines,
// with b on the third. A final LF ends its line and starts no empty one, while text after the last
// LF still counts as a line. A 0x1A byte, the DOS end-of-file mark, adds no line.
TEST(DropFileLinesTest, SplitsLfAndCrLfAndKeepsAFinalLineWithoutEnd) {
  struct Case {
    const char* content;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\r\nb\r\n\x1a", {"a", "b"}},
      {"", {}},
      {"\n", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(DropFileLines::Split(c.content).lines(), c.lines) << c.content;
}

TEST(DorinfoTest, ReadsEveryField) {
  DoorUser u = Fresh();
  ParseDorinfo(JoinLines(DorinfoLines()), "C:\\NODE1\\DORINFO1.DEF", "PW", u);
  EXPECT_EQ(u.bbs_name, "Test BBS");
  EXPECT_EQ(u.sysop_name, "SAM SYSOP");
  EXPECT_EQ(u.com_port, 2);
  EXPECT_FALSE(u.local_mode);
  EXPECT_EQ(u.baud, 38400u);
  EXPECT_EQ(u.user_name, "JOHN PUBLIC");
  EXPECT_EQ(u.alias, "JOHN PUBLIC");
  EXPECT_EQ(u.first_name, "JOHN");
  EXPECT_EQ(u.last_name, "PUBLIC");
  EXPECT_EQ(u.city, "Anytown, USA");
  EXPECT_EQ(u.emulation, Emulation::kAnsi);
  EXPECT_EQ(u.security_level, 100);
  EXPECT_EQ(u.minutes_left, 45);
  // Minutes are the only time in the file; the seconds are derived from them, 45 * 60 = 2700.
  EXPECT_EQ(u.seconds_left, 45 * 60);
  // No line of DORINFO holds a phone number, so both phones get this fixed text.
  EXPECT_EQ(u.home_phone, "123-456-7890");
  EXPECT_EQ(u.data_phone, "123-456-7890");
  // The password is the argument passed in by the caller of the parser, not a field of the file.
  EXPECT_EQ(u.password, "PW");
  EXPECT_EQ(u.node, 1);
}

// The port line alone decides between a local and a remote session, with or without a colon after
// the number.
TEST(DorinfoTest, Com0IsLocalAndCom2Remote) {
  for (auto [port, local] : {std::pair{"COM0", true}, std::pair{"COM2", false}, std::pair{"COM1:", false}}) {
    auto lines = DorinfoLines();
    lines[3] = port;
    DoorUser u = Fresh();
    // Starting from the opposite value means the parser must write the flag in both directions; a
    // parser that only ever set it to true would fail on COM2.
    u.local_mode = !local;
    ParseDorinfo(JoinLines(lines, "\n"), "DORINFO1.DEF", "PW", u);
    EXPECT_EQ(u.local_mode, local) << port;
  }
}

// NLN on the last-name line stands for no last name. It must be dropped before the names are
// joined, or the caller would be called "CHER NLN".
TEST(DorinfoTest, NlnLastNameGivesOneWordName) {
  auto lines = DorinfoLines();
  lines[6] = "CHER";
  lines[7] = "NLN";
  DoorUser u = Fresh();
  ParseDorinfo(JoinLines(lines), "DORINFO1.DEF", "PW", u);
  EXPECT_EQ(u.user_name, "CHER");
  EXPECT_EQ(u.first_name, "CHER");
  EXPECT_EQ(u.last_name, "");
}

// The node is the character right after DORINFO in the file name: digits count as themselves and
// letters go on from 10, so A is 10 and Z is 10 + 25 = 35. Digits in the directory do not count,
// which is why NODE1 with DORINFO3 gives 3. A name without that character gives node 1.
TEST(DorinfoTest, NodeComesFromTheNameDigitOrLetter) {
  struct Case {
    const char* name;
    int node;
  } cases[] = {{"C:\\NODE1\\DORINFO3.DEF", 3}, {"/SRV/BBS/DORINFO9.DEF", 9}, {"DORINFOA.DEF", 10},
               {"DORINFOZ.DEF", 35},           {"DORINFO.DEF", 1},           {"X", 1}};
  for (const auto& c : cases) {
    DoorUser u = Fresh();
    ParseDorinfo(JoinLines(DorinfoLines()), c.name, "PW", u);
    EXPECT_EQ(u.node, c.node) << c.name;
  }
}

TEST(DorinfoTest, ShortFileAndBadNumbersKeepDefaults) {
  DoorUser u = Fresh();
  ParseDorinfo(JoinLines({"Only BBS", "A", "B", "COMX", "fast", "", "", "", "", "x"}), "DORINFO2.DEF", "PW",
               u);
  DoorUser d;
  EXPECT_EQ(u.bbs_name, "Only BBS");
  EXPECT_EQ(u.com_port, 0);
  EXPECT_TRUE(u.local_mode);
  EXPECT_EQ(u.baud, d.baud);
  EXPECT_EQ(u.user_name, d.user_name);  // an empty name line keeps the name
  EXPECT_EQ(u.security_level, d.security_level);
  EXPECT_EQ(u.minutes_left, d.minutes_left);
  EXPECT_EQ(u.node, 2);
}

// The default level is the sysop's and the default node another caller's: a drop file
// whose level or node does not read is refused, never filled in.
TEST(DropFileRefusalTest, UnreadableLevelOrNodeIsRefused) {
  struct Case {
    const char* label;
    std::size_t line;  // DOOR.SYS line, or 0 for the DOOR32.SYS / DORINFO cases below
    const char* value;
    const char* text;
  };
  const Case kDoorSys[] = {
      {"level too big", 15, "99999", "DOOR.SYS line 15: security level \"99999\" is not a level 0-65535"},
      {"level empty", 15, "", "DOOR.SYS line 15: security level \"\" is not a level 0-65535"},
      {"level negative", 15, "-5", "DOOR.SYS line 15: security level \"-5\" is not a level 0-65535"},
      {"node 0", 4, "0", "DOOR.SYS line 4: node \"0\" is not a node number 1-255"},
      {"node 256", 4, "256", "DOOR.SYS line 4: node \"256\" is not a node number 1-255"},
      {"node 300", 4, "300", "DOOR.SYS line 4: node \"300\" is not a node number 1-255"},
      {"node -5", 4, "-5", "DOOR.SYS line 4: node \"-5\" is not a node number 1-255"},
      {"node huge", 4, "99999999999", "DOOR.SYS line 4: node \"99999999999\" is not a node number 1-255"},
  };
  for (const Case& c : kDoorSys) {
    SCOPED_TRACE(c.label);
    auto lines = DoorSysLines(31);
    // The line number is 1-based as in the messages, the vector index 0-based. Everything else in
    // the file stays valid, so the refusal can come only from this line.
    lines[c.line - 1] = c.value;
    DoorUser u = Fresh();
    auto refused = ParseDoorSys(JoinLines(lines, "\n"), u);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->exit_code, 1);
    // The full text is compared because it must name the line, quote the value as written and give
    // the accepted range.
    EXPECT_EQ(refused->log_text, std::string(c.text) + " - the door will not start");
  }
  DoorUser u = Fresh();
  LineChoice line;
  auto door32 = ParseDoor32Sys("2\n5\n38400\nBBS\n1\nJane\nJane\n100\n45\nANSI\n256\n", u, line);
  ASSERT_TRUE(door32.has_value());
  EXPECT_EQ(door32->log_text,
            "DOOR32.SYS line 11: node \"256\" is not a node number 1-255 - the door will not start");
  door32 = ParseDoor32Sys("2\n5\n38400\nBBS\n1\nJane\nJane\nlots\n45\nANSI\n2\n", u, line);
  ASSERT_TRUE(door32.has_value());
  EXPECT_EQ(door32->exit_code, 1);
  // DORINFO takes its node from the file name, so here the name is refused: the 0 in DORINFO0 is
  // outside 1-255, although all the lines are valid.
  auto dorinfo = ParseDorinfo(JoinLines(DorinfoLines()), "DORINFO0.DEF", "PW", u);
  ASSERT_TRUE(dorinfo.has_value());
  EXPECT_EQ(dorinfo->exit_code, 1);
  std::vector<std::string> bad_level = DorinfoLines();
  bad_level[10] = "x";
  EXPECT_TRUE(ParseDorinfo(JoinLines(bad_level), "DORINFO2.DEF", "PW", u).has_value());
}

TEST(DoorSysTest, ThirtyOneLinesKeepAliasAndDefaultSysop) {
  DoorUser u = Fresh();
  ParseDoorSys(JoinLines(DoorSysLines(31)), u);
  EXPECT_EQ(u.com_port, 2);
  EXPECT_FALSE(u.local_mode);
  EXPECT_EQ(u.baud, 19200u);
  EXPECT_EQ(u.node, 3);
  EXPECT_EQ(u.locked_baud, 57600u);
  EXPECT_EQ(u.user_name, "JANE Q CALLER");
  EXPECT_EQ(u.first_name, "JANE");
  // The name splits at its first space, so everything after JANE, middle initial included, is the
  // last name.
  EXPECT_EQ(u.last_name, "Q CALLER");
  EXPECT_EQ(u.city, "Springfield, OR");
  EXPECT_EQ(u.home_phone, "555-111-2222");
  EXPECT_EQ(u.data_phone, "555-333-4444");
  EXPECT_EQ(u.password, "SECRET");
  EXPECT_EQ(u.security_level, 120);
  EXPECT_EQ(u.minutes_left, 60);
  EXPECT_EQ(u.seconds_left, 3600);
  EXPECT_EQ(u.record_number, 77);
  EXPECT_EQ(u.alias, "JANE Q CALLER");
  EXPECT_EQ(u.sysop_name, "The SysOp");
  EXPECT_EQ(u.bbs_name, "The_BBS");
  EXPECT_EQ(u.emulation, Emulation::kAnsi);  // DOOR.SYS never sets it
}

TEST(DoorSysTest, ThirtySixAndFiftyTwoLinesGiveSysopAndAlias) {
  for (std::size_t count : {36u, 52u}) {
    DoorUser u = Fresh();
    ParseDoorSys(JoinLines(DoorSysLines(count), "\n"), u);
    EXPECT_EQ(u.sysop_name, "Big Sysop") << count;
    EXPECT_EQ(u.alias, "Janie") << count;
  }
}

TEST(DoorSysTest, LockedRateStartingWithNIsNotRead) {
  auto lines = DoorSysLines(31);
  lines[4] = "N";
  DoorUser u = Fresh();
  // A value that is neither the default nor in the file shows that the field was left alone, not
  // reset.
  u.locked_baud = 1234;
  ParseDoorSys(JoinLines(lines), u);
  EXPECT_EQ(u.locked_baud, 1234u);
}

TEST(DoorSysTest, Com0IsLocal) {
  auto lines = DoorSysLines(31);
  lines[0] = "COM0:";
  DoorUser u = Fresh();
  ParseDoorSys(JoinLines(lines, "\n"), u);
  EXPECT_TRUE(u.local_mode);
  EXPECT_EQ(u.com_port, 0);
}

// A number above 255 is capped at 255. Cutting 256 to its low byte would give 0, which means
// local, and a remote caller would be treated as someone at the console.
TEST(DoorSysTest, BigDescriptorNumberStaysRemote) {
  auto lines = DoorSysLines(31);
  lines[0] = "COM256:";
  DoorUser u = Fresh();
  ParseDoorSys(JoinLines(lines, "\n"), u);
  EXPECT_FALSE(u.local_mode);
  EXPECT_EQ(u.com_port, 255);
}

// A Linux BBS writes a raw 16-byte password digest on line 14, LF endings; the digest's
// LF bytes must not move the level, the minutes and the record number.
TEST(DoorSysTest, PasswordDigestWithLineFeedsDoesNotShiftFields) {
  // The explicit length fixes each digest at 16 bytes. The samples put LF first, last, inside and
  // in every position, and the last one also holds a CR, which must stay in the password and not
  // be dropped as part of a line ending.
  const std::string digests[] = {
      std::string("\x01\x02\n\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16),
      std::string("\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n", 16),
      std::string("abcdefghijklmno\n", 16),
      std::string("\nbcdefghijklmnop", 16),
      std::string("12\n45678901234\r5", 16),
  };
  for (const std::string& digest : digests) {
    auto lines = DoorSysLines(31);
    lines[13] = digest;
    DoorUser u = Fresh();
    ParseDoorSys(JoinLines(lines, "\n"), u);
    EXPECT_EQ(u.password, digest);
    EXPECT_EQ(u.security_level, 120);
    EXPECT_EQ(u.minutes_left, 60);
    EXPECT_EQ(u.record_number, 77);
    EXPECT_EQ(u.alias, "JANE Q CALLER");
  }
}

// "SIXTEEN_CHARS_PW" is exactly 16 characters long, so length alone must not change how the later
// lines are found. The 36-line form is used so that a shift would also show in the alias.
TEST(DoorSysTest, OrdinaryPasswordsAreNotTakenForDigests) {
  for (std::string pw : {"", "SECRET", "SIXTEEN_CHARS_PW", "A"}) {
    auto lines = DoorSysLines(36);
    lines[13] = pw;
    DoorUser u = Fresh();
    ParseDoorSys(JoinLines(lines, "\n"), u);
    EXPECT_EQ(u.password, pw);
    EXPECT_EQ(u.security_level, 120) << pw;
    EXPECT_EQ(u.alias, "Janie") << pw;
  }
}

TEST(DoorSysTest, ShortFileKeepsDefaultsOfMissingLines) {
  DoorUser u = Fresh();
  ParseDoorSys("COM1:\n2400\n", u);
  DoorUser d;
  EXPECT_EQ(u.com_port, 1);
  EXPECT_EQ(u.baud, 2400u);
  EXPECT_EQ(u.user_name, d.user_name);
  EXPECT_EQ(u.alias, d.user_name);
  EXPECT_EQ(u.security_level, d.security_level);
  EXPECT_EQ(u.minutes_left, d.minutes_left);
}

TEST(DoorSysTest, NonNumericFieldsKeepDefaults) {
  auto lines = DoorSysLines(31);
  lines[1] = "fast";
  lines[3] = "one";
  lines[14] = "high";
  // A number must read as a whole: "12x" is not taken as 12. The record number below is all digits
  // but too large, and it too keeps the default.
  lines[18] = "12x";
  lines[25] = "99999999";
  DoorUser u = Fresh();
  ParseDoorSys(JoinLines(lines), u);
  DoorUser d;
  EXPECT_EQ(u.baud, d.baud);
  EXPECT_EQ(u.node, d.node);
  EXPECT_EQ(u.security_level, d.security_level);
  EXPECT_EQ(u.minutes_left, d.minutes_left);
  EXPECT_EQ(u.record_number, d.record_number);
}

// Builds a zero-filled record with fields at fixed offsets. Text is stored as a length byte
// followed by the characters, so "Max Caller" puts 10 at offset 34 and its letters at 35 to 44.
// The helper does not check field width, so a longer sample text could run into the next field.
Bytes MxUserRecord() {
  ByteWriter w;
  w.Zeros(kMxUserSize);
  Bytes b = w.Take();
  auto text = [&](std::size_t off, const std::string& s) {
    b[off] = static_cast<std::uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) b[off + 1 + i] = static_cast<std::uint8_t>(s[i]);
  };
  StoreU16(b.data() + 0, 12);
  StoreU16(b.data() + 6, 250);
  text(34, "Max Caller");
  text(66, "Maxie");
  text(98, "pw");
  text(152, "Toronto");
  text(184, "Ontario");
  text(260, "416-555-0000");
  text(282, "416-555-0001");
  StoreU32(b.data() + 498, 3725);
  return b;
}

TEST(MxUserTest, ReadsTheRecord) {
  DoorUser u = Fresh();
  ParseMxUser(MxUserRecord(), u);
  EXPECT_EQ(u.record_number, 12);
  EXPECT_EQ(u.security_level, 250);
  EXPECT_EQ(u.user_name, "Max Caller");
  EXPECT_EQ(u.first_name, "Max");
  EXPECT_EQ(u.alias, "Maxie");
  EXPECT_EQ(u.password, "pw");
  // City and region are separate fields, at 152 and 184, joined with a comma and a space.
  EXPECT_EQ(u.city, "Toronto, Ontario");
  EXPECT_EQ(u.home_phone, "416-555-0000");
  EXPECT_EQ(u.data_phone, "416-555-0001");
  EXPECT_EQ(u.seconds_left, 3725);
  // Whole minutes, rounded down: 3725 = 62 * 60 + 5.
  EXPECT_EQ(u.minutes_left, 62);
  EXPECT_EQ(u.com_port, 0);  // MX_USER.DAT sets no port
  EXPECT_FALSE(u.local_mode);
}

// A field counts only if the record covers its full width. Bytes 66 to 71 hold all of "Maxie", but
// its field runs past byte 80, so the alias keeps its default.
TEST(MxUserTest, TruncatedRecordGivesOnlyWholeFields) {
  Bytes b = MxUserRecord();
  b.resize(80);  // record number, level, name; the alias field is cut
  DoorUser u = Fresh();
  ParseMxUser(b, u);
  DoorUser d;
  EXPECT_EQ(u.security_level, 250);
  EXPECT_EQ(u.user_name, "Max Caller");
  EXPECT_EQ(u.alias, d.alias);
  EXPECT_EQ(u.seconds_left, d.seconds_left);
}

// The name field holds 30 characters. A length byte of 255 taken at its word would pull the alias,
// the password and other fields into the name.
TEST(MxUserTest, OverlongLengthBytesAreCut) {
  Bytes b = MxUserRecord();
  b[34] = 255;
  DoorUser u = Fresh();
  ParseMxUser(b, u);
  EXPECT_EQ(u.user_name.size(), 30u);
}

TEST(DropFileReadTest, FindsTheFileInAnyCaseAndFailsWithExitCode2) {
  test::TempDir dir;
  dir.Write("node1/Door.Sys", JoinLines(DoorSysLines(31), "\n"));
  DoorUser u = Fresh();
  // The returned value is the failure, so false means the file was read. A null drive map goes
  // with a path that is already a host path.
  EXPECT_FALSE(ReadDoorSys(HostFileSystem(), {dir.path() + "/NODE1/DOOR.SYS", nullptr}, u));
  EXPECT_EQ(u.security_level, 120);

  auto failure = ReadDoorSys(HostFileSystem(), {dir.path() + "/node1/missing.sys", nullptr}, u);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->exit_code, exit_code::kDropFileMissing);
  // The name keeps its real case; the door log's line adds where the door looked.
  EXPECT_EQ(failure->screen_text, "Unable To Open " + dir.path() + "/node1/missing.sys!");
  EXPECT_EQ(failure->log_text, failure->screen_text);
  EXPECT_EQ(failure->LogLine(), failure->screen_text + " - host path " + dir.path() +
                                    "/node1/missing.sys is not a readable file: check the drop-file path "
                                    "(/D=, /R=, /M=) in the BBS's door entry");
  // A DOS path whose drive has no DriveX key says which key is missing.
  PathMap no_drives;
  // With no mapping for C: the drive letter is dropped and the rest is looked up from the root,
  // giving /MAX/NODE1/DOOR.SYS. The screen text keeps the DOS path as the sysop typed it.
  auto dos = ReadDoorSys(HostFileSystem(), {"C:\\MAX\\NODE1\\DOOR.SYS", &no_drives}, u);
  ASSERT_TRUE(dos);
  EXPECT_EQ(dos->screen_text, "Unable To Open C:\\MAX\\NODE1\\DOOR.SYS!");
  EXPECT_NE(
      dos->LogLine().find("host path /MAX/NODE1/DOOR.SYS is not a readable file: plim.ini has no DriveC key "
                          "for the drive C: of C:\\MAX\\NODE1\\DOOR.SYS (DriveC=/srv/bbs maps it)"),
      std::string::npos)
      << dos->LogLine();

  auto empty = ReadDorinfo(HostFileSystem(), {"", nullptr}, "PW", u);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->screen_text, "Unable To Open !");
  EXPECT_TRUE(
      ReadMxUser(HostFileSystem(), {dir.path() + "/node1", nullptr}, u));  // a directory is no drop file
}

// Drive C: is replaced by the temporary directory, backslashes become slashes and the remaining
// parts match in any case, so C:\MAX\NODE1 reaches max/node1.
TEST(DropFileReadTest, DosPathsGoThroughTheDriveMap) {
  test::TempDir dir;
  dir.Write("max/node1/dorinfo1.def", JoinLines(DorinfoLines()));
  PathMap map;
  map.SetDrive('C', dir.path());
  DoorUser u = Fresh();
  EXPECT_FALSE(ReadDorinfo(HostFileSystem(), {"C:\\MAX\\NODE1\\DORINFO1.DEF", &map}, "PW", u));
  EXPECT_EQ(u.bbs_name, "Test BBS");
}

}  // namespace
}  // namespace plim
