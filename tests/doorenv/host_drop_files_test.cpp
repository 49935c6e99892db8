// Drop files as the current Linux release of the BBS writes them into temp_path/nodeNN/:
// Door.Sys with LF endings and a raw 16-byte password digest on line 14 (which may hold LF
// bytes), door32.sys naming the kept session socket.
#include <gtest/gtest.h>

#include "config/connection_config.h"
#include "doorenv/connection_request.h"
#include "doorenv/drop_files.h"
#include "fixture/fixture_builder.h"
#include "fixture/fixture_host_toml.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

LastUserRecord Caller() {
  LastUserRecord r;
  r.name = "Joe User";
  r.access_level = 20;
  r.minutes_remaining = 1440;  // seconds left (line 18) above 65535
  return r;
}

TEST(HostDropFilesTest, DoorSysDigestNeverShiftsTheFieldsAfterIt) {
  const std::string digests[] = {
      FixturePasswordDigest(),
      std::string("abcdefghij\n12345", 16),  // the tail after the LF reads as a level
      std::string("abcdefghijklmn\n7", 16),
      std::string("abcdefghijk\n\n999", 16),  // two LFs, a numeric tail
      std::string("abcdefghijklmnop", 16),    // no LF at all
      std::string("abcdefghijklmno\n", 16),   // LF as the last byte
      std::string("\nabcdefghijklmno", 16),   // LF as the first byte
      std::string("abcdefghijklm\r\n5", 16),  // CR LF inside
      std::string("0\n1\n2\n3\n4\n5\n6\n7\n", 16),
  };
  for (const std::string& digest : digests) {
    SCOPED_TRACE(::testing::PrintToString(digest));
    DoorUser u;
    ParseDoorSys(HostDoorSysText(Caller(), 3, 7, digest), u);
    EXPECT_EQ(u.password, digest);
    EXPECT_EQ(u.user_name, "Joe User");
    EXPECT_EQ(u.security_level, 20);
    EXPECT_EQ(u.minutes_left, 1440);
    EXPECT_EQ(u.node, 3);
    EXPECT_EQ(u.record_number, 1);
    EXPECT_FALSE(u.local_mode);
    EXPECT_EQ(u.com_port, 7);
  }
}

// The host writes the 16-byte digest and then the user record's next bytes up to a NUL, so
// line 14 has no fixed length (17 bytes in a real file). With a LF in it, the next field
// must never become the level: on a local logon a level of 500 is the sysop's.
TEST(HostDropFilesTest, DoorSysLineFourteenOfAnyLengthWithLineFeeds) {
  const std::string lines14[] = {
      std::string("\x9e\x10\x7d\x9d\x37\x2b\xb6\x82\x6b\xd8\x1d\x35\x42\x0a\x3f\xc1\x05", 17),
      std::string("abcdefghijklmno\n500", 19),  // the tail reads as a level
      std::string("\n500\n1\nabcdefghijklmnop", 23),
      std::string("abcdefghijklmnop\n\x01\x02\x03", 20),
      std::string(40, '\n'),
  };
  for (const std::string& line14 : lines14) {
    SCOPED_TRACE(::testing::PrintToString(line14));
    for (int com : {0, 7}) {
      DoorUser u;
      EXPECT_FALSE(ParseDoorSys(HostDoorSysText(Caller(), 2, com, line14), u).has_value());
      EXPECT_EQ(u.password, line14.substr(0, 40));
      EXPECT_EQ(u.security_level, 20);
      EXPECT_EQ(u.minutes_left, 1440);
      EXPECT_EQ(u.node, 2);
      EXPECT_EQ(u.record_number, 1);
      EXPECT_EQ(u.local_mode, com == 0);
    }
  }
  // Fields after line 14 that fit no split leave a level that cannot be trusted: refused.
  std::string damaged = HostDoorSysText(Caller(), 2, 0, FixturePasswordDigest());
  damaged.replace(damaged.find("\n20\n1\n") + 1, 2, "Sysop");
  DoorUser u;
  auto refused = ParseDoorSys(damaged, u);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->exit_code, 1);
}

TEST(HostDropFilesTest, DoorSysComZeroIsLocalAndADescriptorIsThePty) {
  DoorUser local;
  ParseDoorSys(HostDoorSysText(Caller(), 1, 0, FixturePasswordDigest()), local);
  EXPECT_TRUE(local.local_mode);
  EXPECT_EQ(local.node, 1);

  DoorUser remote;
  LineChoice line;  // DOOR.SYS makes no choice: plim.ini and the port decide
  ParseDoorSys(HostDoorSysText(Caller(), 1, 9, FixturePasswordDigest()), remote);
  ConnectionRequest r = MakeConnectionRequest(remote, line, ParseConnectionConfig(""));
  EXPECT_FALSE(r.local_mode);
  EXPECT_TRUE(r.serial_device.empty());
  // No ComDevice for that "port": the caller is on standard input/output (the PTY).
  EXPECT_EQ(ResolveConnectionKind(r), ConnectionKind::kStdio);
}

TEST(HostDropFilesTest, Door32SysNamesTheSessionSocket) {
  struct Case {
    int socket_fd;
    bool ansi;
    LineChoice line;
  } cases[] = {
      {6, true, {LineKind::kSocket, 6, true}},
      {11, false, {LineKind::kSocket, 11, true}},
      {-1, true, {LineKind::kLocal, -1, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.socket_fd);
    DoorUser u;
    LineChoice line;
    ParseDoor32Sys(HostDoor32SysText(Caller(), 4, c.socket_fd, c.ansi), u, line);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(u.local_mode, c.socket_fd < 0);
    EXPECT_EQ(u.user_name, "Joe User");
    EXPECT_EQ(u.alias, "Joe User");  // the BBS writes the name on lines 6 and 7
    EXPECT_EQ(u.security_level, 20);
    EXPECT_EQ(u.minutes_left, 1440);
    EXPECT_EQ(u.emulation, c.ansi ? Emulation::kAnsi : Emulation::kAscii);
    EXPECT_EQ(u.node, 4);
  }
}

TEST(HostDropFilesTest, ReadersFindTheFixtureNodeDirectoryFiles) {
  test::TempDir dir;
  FakeClock clock(1700000000);
  auto built = BuildFixtureBbsFromText(
      "form toml\nclass Normal 10\narea A\nlastuser 10\n  name Ten Caller\n  level 30\n"
      "  minutes 50\n",
      dir.Sub("bbs"), clock);
  ASSERT_TRUE(built.ok()) << built.status().ToString();
  // The command line as the BBS expands "/D=%#Door.Sys" (%# is the node's drop directory);
  // a sysop typing the name in another case still finds it.
  const std::string drop_dir = built->temp_dir_host + "/node0a/";
  for (const char* name : {"Door.Sys", "DOOR.SYS"}) {
    DoorUser u;
    EXPECT_FALSE(ReadDoorSys(HostFileSystem(), DropFileName{drop_dir + name, nullptr}, u).has_value());
    EXPECT_EQ(u.user_name, "Ten Caller");
    EXPECT_EQ(u.security_level, 30);
    EXPECT_EQ(u.minutes_left, 50);
    EXPECT_EQ(u.node, 10);
    EXPECT_EQ(u.password, FixturePasswordDigest());
  }
  DoorUser u;
  LineChoice line;
  EXPECT_TRUE(IsDoor32Name(drop_dir + "door32.sys"));
  EXPECT_FALSE(
      ReadDoor32Sys(HostFileSystem(), DropFileName{drop_dir + "door32.sys", nullptr}, u, line).has_value());
  EXPECT_EQ(u.user_name, "Ten Caller");
  EXPECT_EQ(u.node, 10);
  EXPECT_EQ(line.kind, LineKind::kSocket);
  DoorUser d;
  EXPECT_FALSE(
      ReadDorinfo(HostFileSystem(), DropFileName{drop_dir + "Dorinfo1.Def", nullptr}, "PW", d).has_value());
  EXPECT_EQ(d.user_name, "Ten Caller");
  EXPECT_EQ(d.security_level, 30);
}

}  // namespace
}  // namespace plim
