// The BlueWave reply import over a fixture BBS: .UPL indexes in the published layout (and
// the older one) with text files, as a reader writes them, posted into Squish and *.MSG
// areas; netmail attributes, the Internet gateway, dates, tear lines, long lines; every
// refusal, confined text file names, and damaged indexes.
#include "packets/bluewave_reply_import.h"

#include <gtest/gtest.h>

#include "packets/bluewave_reply_format.h"
#include "platform/dos_path.h"
#include "reply_rig.h"

namespace plim {
namespace {

// The second is odd so that rounding shows: 19:00:01 has to come back from the message base as
// 19:00:00.
constexpr std::uint32_t kOddSecond = 1766430001;  // 2025-12-22 19:00:01 UTC

// Builds a reply with values the import has to tidy: the subject has blanks at both ends and comes
// back as "Re: Hello". Attributes, network type and destination keep their defaults until a test
// sets them.
BlueWaveUplRecord Record(const std::string& tag, const std::string& file) {
  BlueWaveUplRecord r;
  r.from = "JOE USER";
  r.to = "Sam Sysop";
  r.subject = " Re: Hello ";
  r.area_tag = tag;
  r.text_file = file;
  r.date = kOddSecond;
  return r;
}

// Each test starts with a new rig and header. The numbers given to rig.Messages are areas: 1 is
// LOCAL, 2 FIDO_CHAT, 3 NETMAIL, 7 MSG_ECHO, 8 PLAIN and 9 NOPRIV.
class BlueWaveReplyImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.Build();
    header.version = "BlueWave";
    header.reader_name = "MultiReader";
    // The two names tell the areas apart: replies to LOCAL are posted from Joe User, netmail from
    // the alias Jolly Joe.
    header.login_name = "JOE USER";
    header.alias = "JOLLY JOE";
    header.tear_line = "MyReader 1.0";
  }
  std::string Dir() { return rig.Path("upload"); }
  // The bytes are written as given, without line end changes. A failed ASSERT leaves just this
  // helper, and the calling test goes on.
  void Text(const std::string& name, const std::string& text) {
    ASSERT_TRUE(WriteWholeFile(JoinPath(Dir(), name), Bytes(text.begin(), text.end())).ok());
  }
  Bytes Upl(const std::vector<BlueWaveUplRecord>& records) { return test::BlueWaveUplBytes(header, records); }
  // The records are encoded to index bytes and parsed again before the import, so field sizes and
  // padding play their part in every test that uses this.
  void Import(const std::vector<BlueWaveUplRecord>& records) {
    ImportBlueWaveMessages(ParseBlueWaveUpl(Upl(records)), Dir(), *rig.ctx);
  }
  test::ReplyRig rig;
  BlueWaveUplHeader header;
};

TEST_F(BlueWaveReplyImportTest, LocalReplyWithDateTearLineAndWholeLines) {
  const std::string long_line(10000, 'w');
  // The file is 00000.MSG on disk and 00000.msg in the record, so the text must be found whatever
  // the case of its name.
  Text("00000.MSG", "First line\r\n\r\n" + long_line + "\r\nlast without end");
  Import({Record("local", "00000.msg")});
  auto msgs = rig.Messages(1);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].from, "Joe User");
  EXPECT_EQ(msgs[0].to, "Sam Sysop");
  EXPECT_EQ(msgs[0].subject, "Re: Hello");
  EXPECT_EQ(msgs[0].date, "12-22-25");
  EXPECT_EQ(msgs[0].time, "19:00:00") << "two-second resolution: the even second before";
  EXPECT_FALSE(msgs[0].is_private);
  auto lines = msgs[0].Lines();
  // Four lines of text, the tear line and one empty line make six. The last text line has no line
  // end of its own and must not run into the tear line.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "First line");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], long_line);
  EXPECT_EQ(lines[3], "last without end");
  EXPECT_EQ(lines[4], "--- MyReader 1.0");
  EXPECT_EQ(lines[5], "") << "the final CR";
  // One CR ends the tear line and the second makes the empty line after it.
  EXPECT_EQ(msgs[0].text.substr(msgs[0].text.size() - 2), "\r\r");
  EXPECT_TRUE(rig.Shown("Posted on LOCAL"));
  EXPECT_TRUE(rig.Logged("Posted message on LOCAL"));
}

TEST_F(BlueWaveReplyImportTest, NoTearLineNameGivesTheDoorsLine) {
  header.tear_line = "";
  Text("1.MSG", "x");
  Import({Record("LOCAL", "1.MSG")});
  auto lines = rig.Messages(1).at(0).Lines();
  ASSERT_GE(lines.size(), 2u);
  // The last line is the empty one, so the door's own line is the one before it.
  EXPECT_EQ(lines[lines.size() - 2], kBlueWaveDoorTagLine);
}

TEST_F(BlueWaveReplyImportTest, EchomailHasKludgesWithTheOriginsPointAndAnEchoTossLine) {
  Text("1.MSG", "hello");
  // The tag has blanks around it and is in lower case, yet it must match FIDO_CHAT.
  Import({Record(" fido_chat ", "1.MSG")});
  auto msgs = rig.Messages(2);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].Kludge("PID"), "Plim 2.00");
  const std::string msgid = msgs[0].Kludge("MSGID");
  EXPECT_EQ(msgid.rfind("1:234/5.6 ", 0), 0u) << "the MSGID address is the origin address: " << msgid;
  // After the address and its space, 10 characters, come 8 more for the serial part, 18 in all.
  EXPECT_EQ(msgid.size(), std::string("1:234/5.6 ").size() + 8);
  EXPECT_EQ(msgs[0].orig, (NetAddress{1, 234, 5, 6}));
  EXPECT_EQ(rig.EchoToss(), "FIDO_CHAT\n");
}

TEST_F(BlueWaveReplyImportTest, NetmailAttributesInTheirOrderAndDestination) {
  // Hold cancels crash, but immediate wins over hold: crash with hold gives no crash flag, and
  // hold with immediate gives one.
  struct Case {
    std::uint16_t net_attributes;
    bool crash, kill_sent;
  } cases[] = {
      {kBwUplCrash, true, false},
      {kBwUplCrash | kBwUplHold, false, false},
      {kBwUplHold | kBwUplImmediate, true, false},
      {kBwUplKillSent, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each round takes a new file, 0.MSG to 3.MSG. As n is raised here, it also equals the number
    // of messages the netmail area must hold after the import, and the newest is the last.
    const std::string name = std::to_string(n++) + ".MSG";
    Text(name, "netmail text");
    auto r = Record("NETMAIL", name);
    r.msg_attributes = kBwUplNetmail | kBwUplPrivate;
    r.net_attributes = c.net_attributes;
    r.dest_zone = 3;
    r.dest_net = 456;
    r.dest_node = 7;
    r.dest_point = 8;
    Import({r});
    auto msgs = rig.Messages(3);
    ASSERT_EQ(msgs.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(msgs.back().crash, c.crash) << c.net_attributes;
    EXPECT_EQ(msgs.back().kill_sent, c.kill_sent) << c.net_attributes;
    EXPECT_TRUE(msgs.back().is_private);
    EXPECT_EQ(msgs.back().dest, (NetAddress{3, 456, 7, 8}));
    EXPECT_EQ(msgs.back().orig.net, 345);
    EXPECT_EQ(msgs.back().from, "Jolly Joe");
  }
}

// The same private attribute is kept in LOCAL and dropped in NOPRIV; the second reply is still
// posted, as a public message.
TEST_F(BlueWaveReplyImportTest, PrivateOnlyWhereTheAreaAllowsIt) {
  Text("1.MSG", "a");
  Text("2.MSG", "b");
  auto local = Record("LOCAL", "1.MSG");
  local.msg_attributes = kBwUplPrivate;
  auto nopriv = Record("NOPRIV", "2.MSG");
  nopriv.msg_attributes = kBwUplPrivate;
  Import({local, nopriv});
  EXPECT_TRUE(rig.Messages(1).at(0).is_private);
  EXPECT_FALSE(rig.Messages(9).at(0).is_private);
}

TEST_F(BlueWaveReplyImportTest, InternetReplyGoesToTheGateway) {
  // The three values are the area tag, the address the message is sent to and the address it is
  // sent from, as the dest and orig checks below show.
  rig.ctx->gateway = GatewaySettings{"NETMAIL", "1:2/3", "1:2/99"};
  Text("1.MSG", "Hi there");
  auto r = Record("NETMAIL", "1.MSG");
  // The network type and the Internet address are set, while the netmail destination fields keep
  // their defaults: the destination has to come from the gateway settings.
  r.network_type = kBwNetworkInternet;
  r.internet_address = "friend@example.org";
  Import({r});
  auto msgs = rig.Messages(3);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].to, "UUCP");
  EXPECT_EQ(msgs[0].from, "Jolly Joe") << "a message always has its author";
  EXPECT_EQ(msgs[0].dest, (NetAddress{1, 2, 3, 0}));
  EXPECT_EQ(msgs[0].orig, (NetAddress{1, 2, 99, 0}));
  auto lines = msgs[0].Lines();
  // The number of kludge lines is not fixed, so the test skips lines starting with byte 1. The
  // real recipient must then be the first line of the body, followed by an empty line.
  std::size_t to = 0;
  while (to < lines.size() && lines[to].rfind("\x01", 0) == 0) ++to;  // the kludge lines first
  ASSERT_GE(lines.size(), to + 3);
  EXPECT_EQ(lines[to], "To: friend@example.org");
  EXPECT_EQ(lines[to + 1], "");
  EXPECT_EQ(lines[to + 2], "Hi there");
}

TEST_F(BlueWaveReplyImportTest, AreaWithoutTagIsFoundByItsPresentedName) {
  Text("1.MSG", "a");
  Import({Record("PLAIN", "1.MSG")});
  auto msgs = rig.Messages(8);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].from, "Joe User");
}

TEST_F(BlueWaveReplyImportTest, EveryRefusalIsToldAndLogged) {
  // 5.MSG is left out on purpose, so that reply 5 fails for its missing text and not for its area.
  for (const char* f : {"1.MSG", "2.MSG", "3.MSG", "4.MSG", "6.MSG"}) Text(f, "text");
  Import({Record("SECRET", "1.MSG"), Record("NEWS", "2.MSG"), Record("NOWHERE", "3.MSG"), Record("", "4.MSG"),
          Record("LOCAL", "5.MSG"), Record("DIV", "6.MSG")});
  EXPECT_EQ(rig.reporter->posted(), 0);
  EXPECT_EQ(rig.reporter->refused(), 6);
  // The reply numbers are the places of the records in the index, counted from 1, and a refused
  // reply does not stop the ones after it.
  EXPECT_TRUE(rig.Shown("Not posted: reply 1 to SECRET (no access to the area)"));
  EXPECT_TRUE(rig.Shown("Not posted: reply 2 to NEWS (the area is read-only)"));
  EXPECT_TRUE(rig.Shown("Not posted: reply 3 to NOWHERE (no such area)"));
  EXPECT_TRUE(rig.Shown("Not posted: reply 4 to (no area) (no such area)"));
  EXPECT_TRUE(rig.Shown("Not posted: reply 5 to LOCAL (its text is missing)"));
  EXPECT_TRUE(rig.Shown("Not posted: reply 6 to DIV (not a message area)"));
  EXPECT_TRUE(rig.Logged("! B/W ERROR: Couldn't match NOWHERE"));
  EXPECT_TRUE(rig.Logged("BW UPLOAD 5.MSG *** missing ***"));
  // Texts of replies not posted stay for the sysop.
  EXPECT_TRUE(IsRegularFile(JoinPath(Dir(), "1.MSG")));
  EXPECT_TRUE(rig.Messages(1).empty());
}

TEST_F(BlueWaveReplyImportTest, TextNamesOutsideTheUploadDirectoryAreRefusedAndNothingIsDeleted) {
  const std::string victim = rig.Path("plimuser.dat");
  ASSERT_TRUE(WriteWholeFile(victim, Bytes{'k', 'e', 'e', 'p'}).ok());
  ASSERT_TRUE(MakeDirectories(JoinPath(Dir(), "sub")).ok());
  // This file does exist below the upload directory, so its refusal must come from the separator
  // in the name and not from a missing text.
  Text("sub/x.msg", "hidden");
  for (const char* name :
       {"../plimuser.dat", "..\\plimuser.dat", "/etc/passwd", "C:PLIM.INI", "sub/x.msg", "..", "."}) {
    Import({Record("LOCAL", name)});
  }
  EXPECT_TRUE(IsRegularFile(victim));
  EXPECT_TRUE(IsRegularFile(JoinPath(Dir(), "sub/x.msg")));
  EXPECT_TRUE(rig.Messages(1).empty());
  // Seven names, one import each, and the reporter adds up over all of them.
  EXPECT_EQ(rig.reporter->refused(), 7);
  EXPECT_TRUE(rig.Shown("(its text file name is not allowed)"));
  // The log holds the first 12 of the 15 characters of "../plimuser.dat", which is why the
  // extension is gone.
  EXPECT_TRUE(rig.Logged("BW UPLOAD ../plimuser. *** refused: not a plain file name ***"));
}

TEST_F(BlueWaveReplyImportTest, SymbolicLinkTextIsNotFollowed) {
  const std::string victim = rig.Path("secret.txt");
  ASSERT_TRUE(WriteWholeFile(victim, Bytes{'s'}).ok());
  // The link has an ordinary name inside the upload directory, so the name check cannot be what
  // stops it. Neither may its target be posted nor deleted.
  ASSERT_EQ(symlink(victim.c_str(), JoinPath(Dir(), "1.MSG").c_str()), 0);
  Import({Record("LOCAL", "1.MSG")});
  EXPECT_TRUE(rig.Messages(1).empty());
  EXPECT_TRUE(IsRegularFile(victim));
}

TEST_F(BlueWaveReplyImportTest, BinaryTextIsStoredWithoutNulsOrForgedKludges) {
  std::string text;
  for (int i = 0; i < 256; ++i) text.push_back(static_cast<char>(i));
  // The escape ends before the I, which is no hex digit; a text starting with A to F would be read
  // as part of it. The loop's text puts all 256 byte values, NUL included, behind the forged
  // kludge.
  Text("1.MSG", "\x01INTL 1:1/1 2:2/2\r\n" + text);
  Import({Record("LOCAL", "1.MSG")});
  auto msgs = rig.Messages(1);
  ASSERT_EQ(msgs.size(), 1u);
  // Byte 1 at the start of the line has become @, so the line is plain text and no longer a
  // kludge.
  EXPECT_EQ(msgs[0].Lines()[0], "@INTL 1:1/1 2:2/2");
  EXPECT_EQ(msgs[0].text.find('\0'), std::string::npos);
}

TEST_F(BlueWaveReplyImportTest, OlderLayoutWhenAUpiFileIsPresent) {
  // Header and record start as zeros, and what is not filled in below stays empty. That gives the
  // missing tear line and the date taken from the import itself.
  Bytes upl(kBwOldUplHeaderSize, 0);
  Bytes rec(kBwOldUplRecordSize, 0);
  auto put = [&rec](std::size_t at, const std::string& s) {
    std::copy(s.begin(), s.end(), rec.begin() + at);
  };
  // The offsets are those of the older record: recipient at 36, subject at 72, text file at 148
  // and area tag at 162. They must lie inside the record, as put does not check its bounds.
  put(36, "Sam");
  put(72, "Old style");
  put(148, "OLD1.MSG");
  put(162, "LOCAL");
  upl.insert(upl.end(), rec.begin(), rec.end());
  ASSERT_TRUE(WriteWholeFile(JoinPath(Dir(), "MUFFIN.UPL"), upl).ok());
  // An empty .UPI file is enough to choose the older layout, and its lower-case name must still
  // match MUFFIN.
  ASSERT_TRUE(WriteWholeFile(JoinPath(Dir(), "muffin.upi"), Bytes{}).ok());
  Text("old1.msg", "old text");
  ASSERT_TRUE(ImportBlueWaveDirectory(Dir(), "MUFFIN", *rig.ctx));
  auto msgs = rig.Messages(1);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].to, "Sam");
  EXPECT_EQ(msgs[0].subject, "Old style");
  EXPECT_EQ(msgs[0].date, "12-22-25") << "the import's own date";
  EXPECT_EQ(msgs[0].Lines(), (std::vector<std::string>{"old text", ""})) << "no tear line";
}

TEST_F(BlueWaveReplyImportTest, DamagedIndexesAreReadSafely) {
  Text("1.MSG", "a");
  // All cases below start from this one good index. The refusal count runs on through them, so 1,
  // 2 and 3 stand for one more refusal each.
  Bytes full = Upl({Record("LOCAL", "1.MSG")});
  // Shorter than its header: nothing posted, reported.
  ImportBlueWaveMessages(ParseBlueWaveUpl(Bytes(full.begin(), full.begin() + 100)), Dir(), *rig.ctx);
  EXPECT_EQ(rig.reporter->refused(), 1);
  // A record cut short is refused.
  ImportBlueWaveMessages(ParseBlueWaveUpl(Bytes(full.begin(), full.end() - 10)), Dir(), *rig.ctx);
  EXPECT_EQ(rig.reporter->refused(), 2);
  // Unterminated texts end with their fields; a 21-byte tag without NUL matches nothing.
  Bytes raw = full;
  // Bytes 256 to 575 hold the single record. With each NUL in them replaced, the parser can stop
  // only at the field sizes, 21 bytes for the tag and 100 for the address.
  for (std::size_t i = 256; i < 256 + 320; ++i)
    if (raw[i] == 0) raw[i] = 'A';
  BlueWaveUpl parsed = ParseBlueWaveUpl(raw);
  ASSERT_EQ(parsed.records.size(), 1u);
  EXPECT_EQ(parsed.records[0].area_tag.size(), 21u);
  EXPECT_EQ(parsed.records[0].internet_address.size(), 100u);
  ImportBlueWaveMessages(parsed, Dir(), *rig.ctx);
  EXPECT_EQ(rig.reporter->refused(), 3);
  EXPECT_TRUE(rig.Messages(1).empty());
  // Larger lengths in the header are honoured; smaller ones count as the published sizes.
  BlueWaveUplHeader big = header;
  // With these lengths the records begin at bytes 300 and 700 of an 1100-byte index. The 0xFF
  // padding must be stepped over, or the second record would be read from the wrong place.
  big.header_length = 300;
  big.record_length = 400;
  Bytes b = EncodeBlueWaveUplHeader(big);
  b.resize(300, 0);
  Bytes r = EncodeBlueWaveUplRecord(Record("LOCAL", "1.MSG"));
  r.resize(400, 0xFF);
  b.insert(b.end(), r.begin(), r.end());
  b.insert(b.end(), r.begin(), r.end());
  EXPECT_EQ(ParseBlueWaveUpl(b).records.size(), 2u);
  // Taken literally, a length of 10 would put the first record inside the header. The published
  // sizes are used instead, so the record is found right behind it.
  big.header_length = 10;
  big.record_length = 10;
  Bytes s = EncodeBlueWaveUplHeader(big);
  Bytes r2 = EncodeBlueWaveUplRecord(Record("LOCAL", "1.MSG"));
  s.insert(s.end(), r2.begin(), r2.end());
  auto small = ParseBlueWaveUpl(s);
  ASSERT_EQ(small.records.size(), 1u);
  EXPECT_EQ(small.records[0].area_tag, "LOCAL");
}

TEST_F(BlueWaveReplyImportTest, ThousandsOfReplies) {
  std::vector<BlueWaveUplRecord> records;
  for (int i = 0; i < 1500; ++i) {
    const std::string name = std::to_string(i) + ".MSG";
    Text(name, "reply " + std::to_string(i));
    // Odd numbers go to LOCAL and even ones to MSG_ECHO, so the area changes with every reply and
    // each ends with 750 of the 1500.
    records.push_back(Record(i % 2 ? "LOCAL" : "MSG_ECHO", name));
  }
  Import(records);
  EXPECT_EQ(rig.reporter->posted(), 1500);
  EXPECT_EQ(rig.Messages(1).size(), 750u);
  EXPECT_EQ(rig.Messages(7).size(), 750u);
}

}  // namespace
}  // namespace plim
