/*
 * Packs fake message bases into a temporary directory and compares the resulting packet files with
 * expected bytes. The tests keep the writer's order: Begin, then BeginArea and the messages of
 * each area, then Finish, after which the files are read back. messages.dat is a row of 128-byte
 * blocks: a producer block, then for each message a header block and its text blocks. That is why
 * the first header is looked for at 128 and its text at 256. Tests that pack more than once give
 * each packet a directory of its own.
 */
#include "packets/qwk_writer.h"

#include <gtest/gtest.h>

#include "common/log_sink.h"
#include "packet_fixture.h"
#include "packets/mbf_float.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

// The line end inside packet text. The cast is there because 0xE3 does not fit a signed char,
// while the expected strings are made of char.
constexpr char kE3 = static_cast<char>(0xE3);

class QwkWriterTest : public ::testing::Test {
 protected:
  // Returns a new copy on each call, so a test can change fields without touching the other
  // packets.
  QwkPacketSettings Settings() {
    QwkPacketSettings s;
    s.work_directory = dir_.path();
    s.bbs_name = "Muffin BBS";
    s.bbs_city = "Springfield";
    s.bbs_phone = "555-1234";
    s.sysop_name = "Sam Sysop";
    s.packet_name = "MUFFINBBS";  // nine characters: the packet id uses eight
    s.date_text = "12/24/26";
    s.time_text = "9:30pm";
    s.caller = FixtureCaller();
    s.bbs_areas = FixtureAreas();
    s.attach_directory = dir_.Sub("attach");
    return s;
  }
  // One area, every message of `base` offered.
  std::vector<bool> PackOneArea(QwkPacketWriter& w, FakeMessageBase& base, int area_index = 0) {
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. The area index counts from 0, so index 2 is area 3. Finish is called with the
    // area still open.
    EXPECT_TRUE(w.Begin().ok());
    EXPECT_TRUE(w.BeginArea(FixtureAreas()[area_index]).ok());
    std::vector<bool> written = OfferAll(w, base);
    EXPECT_TRUE(w.Finish().ok());
    return written;
  }
  Bytes Messages() { return ReadBytes(dir_.Sub("messages.dat")); }

  TempDir dir_;
  RecordingLogSink log_;
};

TEST_F(QwkWriterTest, WritesProducerBlockAndHeaderBytes) {
  FakeMessageBase base({Msg(7, "All", "Hello\r")});
  QwkPacketWriter w(HostFileSystem(), Settings(), log_);
  PackOneArea(w, base, 1);
  const Bytes dat = Messages();
  ASSERT_EQ(dat.size(), 3 * 128u);
  EXPECT_EQ(Slice(dat, 0, 128),
            std::string("Produced by Qmail...Copyright (c) 1987 by Sparkware.  All Rights Reserved") +
                std::string(128 - 73, ' '));
  auto pad = [](std::string t, std::size_t w) { return t + std::string(w - t.size(), ' '); };
  // The widths add up to one block: 1 + 7 + 8 + 5 + 25 + 25 + 25 + 12 + 8 + 6 + 1 + 2 + 3 = 128.
  // The time 21:30:15 is cut to five characters, and the block count of 2 covers the header and
  // one text block.
  std::string header = " " + pad("7", 7) + "12-24-26" + "21:30" + pad("All", 25) + pad("Sysop Sam", 25) +
                       pad("Subject 7", 25) + std::string(12 + 8, ' ') + pad("2", 6);
  header += static_cast<char>(0xE1);
  // The conference number is stored low byte first. The explicit length keeps the zero byte, at
  // which the string would otherwise end.
  header += std::string("\x02\x00", 2);
  header += "   ";
  ASSERT_EQ(header.size(), 128u);
  EXPECT_EQ(Slice(dat, 128, 128), header);
  // "Hello", its line end, then the empty line the end of the text gives.
  EXPECT_EQ(Slice(dat, 256, 128), std::string("Hello") + kE3 + kE3 + std::string(121, ' '));
}

TEST_F(QwkWriterTest, BlockCountsFollowTextLength) {
  struct Case {
    std::string text;
    std::size_t text_bytes;
    std::string blocks;
  };
  // The byte count includes the line end added after the last line: 63 + 1 + 63 + 1 = 128 just
  // fills one text block, and one more B makes 129 and needs a second. The block count adds the
  // header, giving 2 and 3. An empty text still has its line end and so takes a block.
  const Case cases[] = {
      {std::string(49, 'A') + "\r" + std::string(49, 'B'), 100, "2"},
      {std::string(63, 'A') + "\r" + std::string(63, 'B'), 128, "2"},
      {std::string(63, 'A') + "\r" + std::string(64, 'B'), 129, "3"},
      {"", 1, "2"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    QwkPacketSettings s = Settings();
    s.work_directory = dir.path();
    FakeMessageBase base({Msg(1, "All", c.text)});
    QwkPacketWriter w(HostFileSystem(), s, log_);
    ASSERT_TRUE(w.Begin().ok());
    ASSERT_TRUE(w.BeginArea(FixtureAreas()[0]).ok());
    OfferAll(w, base);
    ASSERT_TRUE(w.Finish().ok());
    const Bytes dat = ReadBytes(dir.Sub("messages.dat"));
    const std::size_t blocks = std::stoul(c.blocks);
    ASSERT_EQ(dat.size(), (1 + blocks) * 128) << c.text_bytes;
    EXPECT_EQ(Slice(dat, 128 + 116, 6), c.blocks + std::string(6 - c.blocks.size(), ' '));
    const std::string text = Slice(dat, 256, (blocks - 1) * 128);
    // The blocks are padded with blanks, so the last character that is not blank marks the true
    // length.
    EXPECT_EQ(text.find_last_not_of(' ') + 1, c.text_bytes) << c.text_bytes;
  }
}

TEST_F(QwkWriterTest, IndexRecordsCountBlocksFromOne) {
  FakeMessageBase base(
      {Msg(1, "All", "one\r"), Msg(2, "All", std::string(200, 'x')), Msg(3, "All", "three")});
  QwkPacketWriter w(HostFileSystem(), Settings(), log_);
  PackOneArea(w, base);
  // Each record is a four-byte number and a fifth byte, 0 here. The number is the header's block
  // counted from 1, one more than its offset divided by 128.
  const Bytes ndx = ReadBytes(dir_.Sub("001.ndx"));
  // Headers at blocks 1, 3 and 3 + 1 + 2 (200 characters wrap into 78 + 78 + 44: 203 bytes).
  const Bytes expected = {0x00, 0x00, 0x00, 0x82, 0,   // 2
                          0x00, 0x00, 0x00, 0x83, 0,   // 4
                          0x00, 0x00, 0x60, 0x83, 0};  // 7
  EXPECT_EQ(ndx, expected);
  // 17 is binary 10001, or 0.10001 times 2 to the 5th, so the exponent byte is 0x80 + 5 = 0x85.
  // The leading 1 is implied, and its place holds the sign bit: 0 followed by 0001000 gives 0x08.
  const MbfBytes seventeen = EncodeMbf(17);
  EXPECT_EQ(seventeen, (MbfBytes{0x00, 0x00, 0x08, 0x85}));
}

TEST_F(QwkWriterTest, StatusByteFollowsPrivacyAndPersonalIndexTheRecipient) {
  FakeMessage sent = Msg(4, "Someone Else", "e", msgattr::kPrivate);
  sent.from = "john doe";  // private, written by the caller
  FakeMessageBase base({
      Msg(1, "JOHN DOE", "a", 0),                      // public, to the name
      Msg(2, "jd", "b", msgattr::kPrivate),            // private, to the alias
      Msg(3, "Someone Else", "c", msgattr::kPrivate),  // private mail of others: never
      sent,
      Msg(5, "All", "d", 0),
  });
  QwkPacketWriter w(HostFileSystem(), Settings(), log_);
  const std::vector<bool> written = PackOneArea(w, base);
  EXPECT_EQ(written, (std::vector<bool>{true, true, false, true, true}));
  const Bytes dat = Messages();
  // Four messages of two blocks each follow the producer block. Message 3 was left out and takes
  // no room, so the header at block 5 belongs to message 4.
  ASSERT_EQ(dat.size(), 9 * 128u);
  EXPECT_EQ(dat[128], ' ');
  EXPECT_EQ(dat[3 * 128], '+');
  EXPECT_EQ(dat[5 * 128], '+');
  EXPECT_EQ(dat[7 * 128], ' ');
  // Public and private mail to the caller is listed, under the real name or the alias and in any
  // case. Message 4 is packed because the caller wrote it, but it is not addressed to him and gets
  // no record.
  EXPECT_EQ(ReadBytes(dir_.Sub("personal.ndx")),
            (Bytes{0x00, 0x00, 0x00, 0x82, 0, 0x00, 0x00, 0x00, 0x83, 0}));
}

TEST_F(QwkWriterTest, PrivateOnlyAreaKeepsOnlyTheCallersMail) {
  FakeMessageBase base({Msg(1, "Someone Else", "x", msgattr::kPrivate),
                        Msg(2, "John Doe", "y", msgattr::kPrivate), Msg(3, "JD", "z", msgattr::kPrivate)});
  QwkPacketWriter w(HostFileSystem(), Settings(), log_);
  EXPECT_EQ(PackOneArea(w, base, 2), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(w.MessagesWritten(), 2u);
  // Two records of five bytes, for the two messages addressed to the caller.
  EXPECT_EQ(ReadBytes(dir_.Sub("003.ndx")).size(), 10u);
}

TEST_F(QwkWriterTest, ReadOnlyAreaWithoutPublicOrPrivateIsNotPacked) {
  FakeMessageBase base({Msg(1, "All", "x")});
  QwkPacketWriter w(HostFileSystem(), Settings(), log_);
  EXPECT_EQ(PackOneArea(w, base, 3), (std::vector<bool>{false}));
  EXPECT_TRUE(ReadBytes(dir_.Sub("004.ndx")).empty());
  EXPECT_TRUE(IsRegularFile(dir_.Sub("004.ndx")));  // the area's index exists, empty
}

TEST_F(QwkWriterTest, AreaZeroGetsNoIndex) {
  QwkPacketWriter w(HostFileSystem(), Settings(), log_);
  ASSERT_TRUE(w.Begin().ok());
  PacketArea none;
  // The refused area does not spoil the packet: Finish still succeeds, and the list names the
  // usual files without an index for the area.
  EXPECT_EQ(w.BeginArea(none).kind(), ErrorKind::kInvalid);
  ASSERT_TRUE(w.Finish().ok());
  EXPECT_FALSE(PathExistsOnDisk(dir_.Sub("000.ndx")));
  EXPECT_EQ(ReadText(dir_.Sub("qwklist")), "personal.ndx\ncontrol.dat\nmessages.dat\ndoor.id\n");
}

TEST_F(QwkWriterTest, EmptyCallerAliasMatchesNoRecipient) {
  QwkPacketSettings s = Settings();
  // An empty recipient equals an empty alias in a plain comparison, which would hand private mail
  // without an addressee to this caller.
  s.caller.alias = "";
  FakeMessageBase base({Msg(1, "", "x", msgattr::kPrivate)});
  QwkPacketWriter w(HostFileSystem(), s, log_);
  EXPECT_EQ(PackOneArea(w, base, 2), (std::vector<bool>{false}));
  EXPECT_TRUE(ReadBytes(dir_.Sub("personal.ndx")).empty());
}

// The echomail control lines end the text; a line that merely talks about them is text.
TEST_F(QwkWriterTest, SeenByLineEndsTheText) {
  // Only a line that starts with SEEN-BY and a colon ends the text. The tear and origin lines
  // ahead of it are kept. A text cut this way closes with one line end, while the second case runs
  // to its end and has two.
  const struct {
    std::string text, want;
  } cases[] = {
      {"Hello\rSEEN-BY: 1/2 3\r\x01PATH: 1/2\r", std::string("Hello") + kE3},
      {"Hello\rtext SEEN-BY: in the middle\rAfter\r",
       std::string("Hello") + kE3 + "text SEEN-BY: in the middle" + kE3 + "After" + kE3 + kE3},
      {"Hello\rSEEN-BY lines are for tossers\r--- tear\r * Origin: here (1:2/3)\rSEEN-BY: 2/3\r",
       std::string("Hello") + kE3 + "SEEN-BY lines are for tossers" + kE3 + "--- tear" + kE3 +
           " * Origin: here (1:2/3)" + kE3},
  };
  for (const auto& c : cases) {
    TempDir dir;
    QwkPacketSettings s = Settings();
    s.work_directory = dir.path();
    FakeMessageBase base({Msg(1, "All", c.text)});
    QwkPacketWriter w(HostFileSystem(), s, log_);
    ASSERT_TRUE(w.Begin().ok());
    ASSERT_TRUE(w.BeginArea(FixtureAreas()[1]).ok());
    OfferAll(w, base);
    ASSERT_TRUE(w.Finish().ok());
    // The whole block is compared, so anything left over from the control lines would show up in
    // the padding.
    EXPECT_EQ(Slice(ReadBytes(dir.Sub("messages.dat")), 256, 128),
              c.want + std::string(128 - c.want.size(), ' '))
        << c.text;
  }
}

// A reader replies by netmail to the address it finds in the text's first line.
TEST_F(QwkWriterTest, NetmailStartsWithTheSendersAddress) {
  FakeMessage point = Msg(1, "John Doe", "Hi\r", msgattr::kPrivate);
  point.orig = NetAddress{2, 250, 17, 3};
  FakeMessage node = Msg(2, "John Doe", "Ho\r", msgattr::kPrivate);
  // Point 0 is left out of the address, giving 1:234/56. Each message takes two blocks, so the
  // second text starts at 512.
  node.orig = NetAddress{1, 234, 56, 0};
  FakeMessageBase base({point, node});
  QwkPacketWriter w(HostFileSystem(), Settings(), log_);
  EXPECT_EQ(PackOneArea(w, base, 2), (std::vector<bool>{true, true}));
  const Bytes dat = Messages();
  EXPECT_EQ(Slice(dat, 256, 20), std::string("From: 2:250/17.3") + kE3 + kE3 + "Hi");
  EXPECT_EQ(Slice(dat, 512, 18), std::string("From: 1:234/56") + kE3 + kE3 + "Ho");
  // Mail of other areas carries no such line.
  TempDir echo_dir;
  QwkPacketSettings s = Settings();
  s.work_directory = echo_dir.path();
  FakeMessageBase echo({point});
  QwkPacketWriter e(HostFileSystem(), s, log_);
  ASSERT_TRUE(e.Begin().ok());
  ASSERT_TRUE(e.BeginArea(FixtureAreas()[0]).ok());
  OfferAll(e, echo);
  ASSERT_TRUE(e.Finish().ok());
  EXPECT_EQ(Slice(ReadBytes(echo_dir.Sub("messages.dat")), 256, 3), std::string("Hi") + kE3);
}

TEST_F(QwkWriterTest, LongFieldsAreCutToTheirWidth) {
  FakeMessage m = Msg(1, std::string(30, 'T'), "x");
  m.from = "Frank From";
  m.subject = std::string(40, 'S');
  FakeMessageBase base({m});
  QwkPacketWriter w(HostFileSystem(), Settings(), log_);
  PackOneArea(w, base);
  const Bytes dat = Messages();
  // The offsets follow from the fields in front: 1 + 7 + 8 + 5 = 21 for the recipient, then 25
  // more for the sender and again for the subject.
  EXPECT_EQ(Slice(dat, 128 + 21, 25), std::string(25, 'T'));
  EXPECT_EQ(Slice(dat, 128 + 46, 25), "Frank From" + std::string(15, ' '));
  EXPECT_EQ(Slice(dat, 128 + 71, 25), std::string(25, 'S'));
}

TEST_F(QwkWriterTest, LongMessageIsCarriedWhole) {
  std::string text;
  for (int i = 0; i < 500; ++i)
    text += "Line " + std::to_string(i) + " of a long message with some words in it\r";
  FakeMessageBase base({Msg(1, "All", text)});
  QwkPacketWriter w(HostFileSystem(), Settings(), log_);
  PackOneArea(w, base);
  const Bytes dat = Messages();
  const std::string body(dat.begin() + 256, dat.end());
  EXPECT_GT(text.size(), 20001u);
  EXPECT_NE(body.find(std::string("Line 499 of a long message with some words in it") + kE3),
            std::string::npos);
  // The text has 24390 bytes and gets one more line end, which takes 191 blocks. With the header
  // the count is 192, and the producer block brings the file to 193.
  const std::size_t blocks = std::stoul(Slice(dat, 128 + 116, 6));
  EXPECT_EQ(dat.size(), (1 + blocks) * 128);
}

TEST_F(QwkWriterTest, ControlFilesAndListNameEveryPacketFile) {
  QwkPacketSettings s = Settings();
  TempDir bbs;
  bbs.Write("welcome.txt", "Welcome");
  s.bulletins.welcome = bbs.Sub("welcome.txt");
  // This file is not asked for, so control.dat names it without its directory but it is neither
  // copied nor listed.
  s.bulletins.logoff = "/srv/bbs/bye.txt";
  s.bulletins.want_welcome = true;
  QwkPacketWriter w(HostFileSystem(), s, log_);
  FakeMessageBase base1({Msg(1, "All", "a"), Msg(2, "All", "b")});
  FakeMessageBase base2({Msg(5, "All", "c")});
  ASSERT_TRUE(w.Begin().ok());
  ASSERT_TRUE(w.BeginArea(FixtureAreas()[0]).ok());
  OfferAll(w, base1);
  ASSERT_TRUE(w.BeginArea(FixtureAreas()[1]).ok());
  OfferAll(w, base2);
  ASSERT_TRUE(w.EndArea().ok());
  ASSERT_TRUE(w.Finish().ok());

  // The name MUFFINBBS is cut to eight characters. Before the area list, 3 is the number of
  // messages packed and 2 is one less than the number of areas listed. Area 3 is listed although
  // nothing was packed from it, and area 2 goes by its tag instead of its name.
  EXPECT_EQ(ReadText(dir_.Sub("control.dat")),
            "Muffin BBS\r\nSpringfield\r\n555-1234\r\nSam Sysop Sysop\r\n0,MUFFINBB\r\n12/24/26,9:30pm\r\n"
            // Only the areas the caller may read (not 4) and no division heading (5).
            "John Doe\r\n \r\n0\r\n3\r\n2\r\n"
            "1\r\nGeneral Chat\r\n2\r\nfido_chat\r\n3\r\nNetmail\r\n"
            "welcome.txt\r\n\r\nbye.txt\r\n0\r\n");
  EXPECT_EQ(ReadText(dir_.Sub("door.id")),
            "DOOR = PLIM\r\nVERSION = 0.00\r\nSYSTEM = Muffin BBS\r\nCONTROLNAME = QWKMAIL\r\n"
            "CONTROLTYPE = ADD\r\nCONTROLTYPE = DROP\r\n");
  EXPECT_EQ(ReadText(dir_.Sub("qwklist")),
            "personal.ndx\n001.ndx\n002.ndx\ncontrol.dat\nmessages.dat\ndoor.id\nwelcome.txt\n");
  EXPECT_EQ(ReadText(dir_.Sub("welcome.txt")), "Welcome");
  EXPECT_FALSE(PathExistsOnDisk(dir_.Sub("000.ndx")));
  std::vector<std::string> files = w.PacketFiles();
  // Sorted so that the test does not depend on the order of the names. The copied welcome.txt and
  // qwklist are not among them.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"001.ndx", "002.ndx", "control.dat", "door.id", "messages.dat",
                                             "personal.ndx"}));
}

TEST_F(QwkWriterTest, FileAttachesStayInsideTheAttachDirectory) {
  dir_.Write("attach/Report.ZIP", "zip");
  dir_.Write("secret.txt", "no");
  // Only the first subject names a file directly in the attach directory, and it matches whatever
  // its case. The others try a parent, a subdirectory, a drive, a wildcard, a missing file and no
  // name.
  const std::vector<std::string> subjects = {"report.zip", "../secret.txt", "sub/x", "C:x",
                                             "*",          "missing.zip",   ""};
  FakeMessageBase base;
  std::uint32_t n = 1;
  for (const std::string& subj : subjects) {
    FakeMessage m = Msg(n++, "John Doe", "x", msgattr::kFileAttach);
    m.subject = subj;
    base.Add(m);
  }
  QwkPacketWriter w(HostFileSystem(), Settings(), log_);
  PackOneArea(w, base);
  const std::string list = ReadText(dir_.Sub("qwklist"));
  // The line ends on both sides make this match a whole entry, under the name the file has on
  // disk.
  EXPECT_NE(list.find("\nReport.ZIP\n"), std::string::npos);
  EXPECT_EQ(ReadText(dir_.Sub("Report.ZIP")), "zip");
  EXPECT_EQ(list.find("secret"), std::string::npos);
  EXPECT_EQ(list.find("missing"), std::string::npos);
  // One log line for each of the six subjects that gave no file.
  EXPECT_EQ(log_.lines.size(), subjects.size() - 1);
  EXPECT_EQ(w.MessagesWritten(), subjects.size());  // the messages themselves are all packed
}

TEST_F(QwkWriterTest, AbortRemovesEverythingWritten) {
  dir_.Write("keep.txt", "mine");
  FakeMessageBase base({Msg(1, "All", "a")});
  QwkPacketWriter w(HostFileSystem(), Settings(), log_);
  PackOneArea(w, base);
  // The packet is already finished here, and Abort still removes its files. The work directory may
  // hold other files, so keep.txt has to survive.
  w.Abort();
  const std::vector<DirEntry> left = FindFiles(dir_.path(), "*");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].name, "keep.txt");
}

}  // namespace
}  // namespace plim::test
