/*
 * Packs small BlueWave packets into a temporary directory and reads the files back to check their
 * bytes, the choice of messages and the clean-up. A test adjusts a settings struct and drives a
 * writer in a fixed order: Begin, then BeginArea, the offered messages and EndArea for an area,
 * then Finish. The records checked here lead from one file to the next: a mix record gives an
 * offset into fti, and an fti record gives an offset into dat. Input files often sit in the same
 * temporary directory as the output, so expected file lists depend on both.
 */
#include "packets/bluewave_writer.h"

#include <gtest/gtest.h>

#include "common/log_sink.h"
#include "config/door_config.h"
#include "packet_fixture.h"
#include "packets/qwk_writer.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

class BlueWaveWriterTest : public ::testing::Test {
 protected:
  // Returns a fresh baseline by value, so a test can change its copy without touching the others.
  // The work directory is the fixture's own, and the attach directory lies inside it.
  BlueWavePacketSettings Settings() {
    BlueWavePacketSettings s;
    s.work_directory = dir_.path();
    // Nine letters, one more than the packet's file names keep: the files come out as MUFFINBB.*,
    // which File() and the bluelist checks rely on.
    s.packet_name = "MUFFINBBS";
    s.bbs_name = "Muffin BBS";
    s.sysop_name = "Sam Sysop";
    s.zone = 2;
    s.net = 250;
    s.node = 17;
    s.caller = FixtureCaller();
    s.bbs_areas = FixtureAreas();
    s.attach_directory = dir_.Sub("attach");
    return s;
  }
  // Runs a whole packet. The int is a zero-based index into FixtureAreas(), so index 0 is the area
  // numbered 1. A null base opens and closes the area without offering anything. The ASSERTs leave
  // only this helper, so after a failed step the calling test still runs on.
  void Pack(BlueWavePacketWriter& w, std::vector<std::pair<int, FakeMessageBase*>> areas) {
    ASSERT_TRUE(w.Begin().ok());
    for (auto& [index, base] : areas) {
      ASSERT_TRUE(w.BeginArea(FixtureAreas()[index]).ok());
      if (base != nullptr) written_.push_back(OfferAll(w, *base));
      ASSERT_TRUE(w.EndArea().ok());
    }
    ASSERT_TRUE(w.Finish().ok());
  }
  Bytes File(const char* ext) { return ReadBytes(dir_.Sub(std::string("MUFFINBB.") + ext)); }

  TempDir dir_;
  RecordingLogSink log_;
  // Holds one entry per non-null base given to Pack, in that order, with one bool per offered
  // message: true if the writer took it. Areas with a null base add no entry, so positions here
  // need not match areas.
  std::vector<std::vector<bool>> written_;
};

TEST_F(BlueWaveWriterTest, InfHeaderAtPublishedOffsets) {
  BlueWavePacketSettings s = Settings();
  TempDir bbs;
  bbs.Write("WELCOME.BBS", "Welcome\r\n");
  // The bulletin lives outside the work directory; the header carries its bare file name and not
  // this path.
  s.bulletins.welcome = bbs.Sub("WELCOME.BBS");
  s.bulletins.want_welcome = true;
  // A limit of zero shows up twice: as the byte at offset 300 and as bit 0x0002 in the word at
  // 233. With a limit above zero that bit stays clear.
  s.blue_freqs = 0;
  // The two switches together give 0x1002 in the word at 969, which is 0 when neither is set.
  s.net_crash = s.direct = true;
  BlueWavePacketWriter w(HostFileSystem(), s, log_);
  Pack(w, {});
  const Bytes inf = File("inf");
  // The area the caller may not read and the division marker get no record.
  ASSERT_EQ(inf.size(), 1230u + 3 * 80u);
  EXPECT_EQ(inf[0], 3);
  EXPECT_EQ(CField(inf, 1, 13), "WELCOME.BBS");
  // The welcome name takes 13 bytes from offset 1, so these 52 start right behind it; they stay
  // zero because no other bulletin is asked for.
  EXPECT_EQ(Slice(inf, 14, 52), std::string(52, '\0'));
  EXPECT_EQ(CField(inf, 76, 43), "John Doe");
  EXPECT_EQ(CField(inf, 119, 43), "Jd");
  EXPECT_EQ(CField(inf, 162, 21), "");
  EXPECT_EQ(LoadU16(&inf[184]), 2);
  EXPECT_EQ(LoadU16(&inf[186]), 250);
  EXPECT_EQ(LoadU16(&inf[188]), 17);
  EXPECT_EQ(LoadU16(&inf[190]), 0);
  EXPECT_EQ(CField(inf, 192, 41), "Sam Sysop");
  EXPECT_EQ(LoadU16(&inf[233]), 0x0003);  // no offline config, no file requests
  EXPECT_EQ(CField(inf, 235, 65), "Muffin BBS");
  EXPECT_EQ(inf[300], 0);
  EXPECT_EQ(LoadU16(&inf[969]), 0x0002 | 0x1000);
  // The header states the sizes of itself, an area record, a mix record and an fti record. The
  // other tests step through the files by the same numbers, so a change to one of these must be
  // made there too.
  EXPECT_EQ(LoadU16(&inf[976]), 1230);
  EXPECT_EQ(LoadU16(&inf[978]), 80);
  EXPECT_EQ(LoadU16(&inf[980]), 14);
  EXPECT_EQ(LoadU16(&inf[982]), 186);
  EXPECT_EQ(inf[984], 1);
  // One less than the 36-byte name fields of an fti record, which leaves room for the terminating
  // zero; 71 stands in the same relation to the 72-byte subject field.
  EXPECT_EQ(inf[985], 35);
  EXPECT_EQ(inf[986], 71);  // subjects as long as the format holds
  // The length is given because a string built from the literal alone would stop at the zero byte,
  // and the terminator after the eight letters is part of the check.
  EXPECT_EQ(Slice(inf, 987, 9), std::string("MUFFINBB\0", 9));
  EXPECT_EQ(inf[996], 1);
  EXPECT_EQ(LoadU16(&inf[1000]), 2000);
  // 1002 + 228 = 1230, so this covers the rest of the header up to the first area record.
  EXPECT_EQ(Slice(inf, 1002, 228), std::string(228, '\0'));
}

TEST_F(BlueWaveWriterTest, PlimIniKeysReachTheHeader) {
  dir_.Write("plim.ini",
             "[general]\r\nMainZone=1\r\nmainnet=396\r\nmainnode=45\r\nbluefreqs=5\r\n"
             "noconfig=FALSE\r\nnetcrash=TRUE\r\nKillSent=TRUE\r\nimmediate=FALSE\r\n"
             "Welcome=C:\\MAX\\WELCOME.BBS\r\nDriveC=" +
                 dir_.Sub("c") + "\r\n");
  dir_.Write("c/MAX/WELCOME.BBS", "Welcome\r\n");
  BlueWavePacketSettings s = Settings();
  const DoorConfig config = LoadDoorConfig(HostFileSystem(), dir_.Sub("plim.ini"), dir_.path());
  // The ini values must replace the baseline of Settings(): zone 2 becomes 1, net 250 becomes 396
  // and node 17 becomes 45. Both Apply calls come before the writer is constructed from the
  // settings.
  ApplyDoorConfig(config, &s);
  ApplyBulletinConfig(config, dir_.path(), &s.bulletins);
  // The DOS path is mapped through the DriveC key: the drive gives way to the directory named
  // there and the backslashes turn into slashes. The file was created at that place, since a
  // missing bulletin would not be announced.
  EXPECT_EQ(s.bulletins.welcome, dir_.Sub("c") + "/MAX/WELCOME.BBS");
  s.bulletins.want_welcome = true;
  BlueWavePacketWriter w(HostFileSystem(), s, log_);
  Pack(w, {});
  const Bytes inf = File("inf");
  EXPECT_EQ(CField(inf, 1, 13), "WELCOME.BBS");
  EXPECT_EQ(LoadU16(&inf[184]), 1);
  EXPECT_EQ(LoadU16(&inf[186]), 396);
  EXPECT_EQ(LoadU16(&inf[188]), 45);
  EXPECT_EQ(LoadU16(&inf[233]), 0);  // offline configuration accepted, file requests allowed
  EXPECT_EQ(inf[300], 5);
  // crash off (any value but FALSE), kill/sent on, immediate off, file requests on (absent key).
  EXPECT_EQ(LoadU16(&inf[969]), 0x0080 | 0x0800);
}

// Nothing is changed after Settings(), which sets neither the request limit nor a bulletin, so the
// values expected here are the defaults of the settings struct.
TEST_F(BlueWaveWriterTest, DefaultsAnnounceOneFileRequestAndNoWelcome) {
  BlueWavePacketWriter w(HostFileSystem(), Settings(), log_);
  Pack(w, {});
  const Bytes inf = File("inf");
  EXPECT_EQ(inf[1], 0);
  EXPECT_EQ(LoadU16(&inf[233]), 0x0001);
  EXPECT_EQ(inf[300], 1);
  EXPECT_EQ(LoadU16(&inf[969]), 0);
}

TEST_F(BlueWaveWriterTest, AreaRecordsPresentTagOrNameAndFlags) {
  BlueWavePacketSettings s = Settings();
  s.uucp_base = "NETMAIL";
  // Lower case here against capitals in uucp_base: the area still gets network byte 1, and its
  // record shows the tag as NETMAIL.
  s.bbs_areas[2].tag = "netmail";           // the gateway area: a netmail area with the UUCPBASE tag
  // Without access this area is left out, which is why the first test counts three records and
  // this one four.
  s.bbs_areas[3].caller_has_access = true;  // read-only news the caller may read
  // A copy of an area that does get a record, changed only in number and access, so that its
  // absence from the file comes from the access flag.
  PacketArea hidden = s.bbs_areas[0];       // an area the caller may not read
  hidden.number = 6;
  hidden.caller_has_access = false;
  s.bbs_areas.push_back(hidden);
  BlueWavePacketWriter w(HostFileSystem(), s, log_);
  Pack(w, {});
  const Bytes inf = File("inf");
  struct Expect {
    const char* number;
    const char* tag;
    const char* title;
    std::uint16_t flags;
    std::uint8_t net;
  };
  const Expect expect[] = {
      {"1", "GENERAL CHAT", "Talk about anything", 0x0001 | 0x0020, 0},
      {"2", "FIDO_CHAT", "FidoNet chat echo", 0x0001 | 0x0008 | 0x0020 | 0x0040, 0},
      {"3", "NETMAIL", "Private netmail", 0x0010 | 0x0020 | 0x0800, 1},
      {"4", "NEWS", "Sysop news", 0x0040, 0},  // read-only: no 0x0020, the reader writes no reply
  };
  // Only the areas the caller may read; no division heading.
  ASSERT_EQ(inf.size(), 1230u + 4 * 80u);
  for (std::size_t i = 0; i < 4; ++i) {
    // The third record, i = 2, starts at 1230 + 160 = 1390. Its fields of 6, 21, 50, 2 and 1 bytes
    // fill the 80 exactly.
    const std::size_t at = 1230 + 80 * i;
    EXPECT_EQ(CField(inf, at, 6), expect[i].number);
    EXPECT_EQ(CField(inf, at + 6, 21), expect[i].tag);
    EXPECT_EQ(CField(inf, at + 27, 50), expect[i].title);
    EXPECT_EQ(LoadU16(&inf[at + 77]), expect[i].flags) << i;
    EXPECT_EQ(inf[at + 79], expect[i].net) << i;
  }
}

// The gateway tag alone is not enough: on an echomail area the network byte stays 0. The offset is
// that of the last byte in the second area record.
TEST_F(BlueWaveWriterTest, EchomailAreaWithGatewayTagIsNotInternet) {
  BlueWavePacketSettings s = Settings();
  s.uucp_base = "FIDO_CHAT";
  BlueWavePacketWriter w(HostFileSystem(), s, log_);
  Pack(w, {});
  EXPECT_EQ(File("inf")[1230 + 80 + 79], 0);
}

TEST_F(BlueWaveWriterTest, MessageIndexTextAndMix) {
  FakeMessage m = Msg(300, "JOHN MC-DONALD", "Hi\r\n");
  m.from = "Sysop Sam";
  m.subject = std::string(60, 's');
  // Wider than the 16-bit field in the index, which keeps the low half: 0x10005 is stored as 5.
  m.reply_to = 0x10005;
  m.next_reply = 7;
  // Zone, net and node fill the last six bytes of the fti record, 180 to 185; the fourth part, 3,
  // has no place there.
  m.orig = NetAddress{2, 250, 17, 3};
  m.attributes = msgattr::kLocal;
  // The literal is split because a b straight after \x8d would be read as another hex digit. In
  // the packet the 0x8D byte and the line feeds are gone, while the carriage returns stay.
  FakeMessageBase area1({m, Msg(301, "All",
                                "a\x8d"
                                "b\rc\n")});
  FakeMessageBase area2;  // nothing new
  BlueWavePacketWriter w(HostFileSystem(), Settings(), log_);
  Pack(w, {{0, &area1}, {1, &area2}});

  const Bytes fti = File("fti");
  ASSERT_EQ(fti.size(), 2 * 186u);
  EXPECT_EQ(CField(fti, 0, 36), "Sysop Sam");
  // As the base holds them: the To's case kept, the subject up to the field's 71.
  EXPECT_EQ(CField(fti, 36, 36), "JOHN MC-DONALD");
  EXPECT_EQ(CField(fti, 72, 72), std::string(60, 's'));
  EXPECT_EQ(CField(fti, 144, 20), "12-24-26 21:30");
  EXPECT_EQ(LoadU16(&fti[164]), 300);
  EXPECT_EQ(LoadU16(&fti[166]), 5);
  EXPECT_EQ(LoadU16(&fti[168]), 7);
  EXPECT_EQ(LoadU32(&fti[170]), 0u);
  EXPECT_EQ(LoadU32(&fti[174]), 3u);
  EXPECT_EQ(LoadU16(&fti[178]), 0x0100);
  EXPECT_EQ(LoadU16(&fti[180]), 2);
  EXPECT_EQ(LoadU16(&fti[182]), 250);
  EXPECT_EQ(LoadU16(&fti[184]), 17);
  // The offset counts the space put before each text, the length does not. The first text fills
  // four bytes of dat but has length 3, so the second starts at 4, and its own length is 4
  // although it fills five bytes.
  EXPECT_EQ(LoadU32(&fti[186 + 170]), 4u);
  EXPECT_EQ(LoadU32(&fti[186 + 174]), 4u);

  EXPECT_EQ(ReadText(dir_.Sub("MUFFINBB.dat")), " Hi\r ab\rc");
  const Bytes mix = File("mix");
  // A mix record holds the area number as text in 6 bytes, the message count, the personal count
  // and a 32-bit offset into fti, low byte first. The empty area still gets a record, with zero
  // counts and the offset 0x0174 = 372 = 2 * 186, the end of fti.
  const Bytes expected_mix = {'1', 0, 0, 0, 0, 0, 2, 0, 0, 0, 0,    0, 0, 0,
                              '2', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x74, 1, 0, 0};
  EXPECT_EQ(mix, expected_mix);
}

TEST_F(BlueWaveWriterTest, PersonalByPrivateNameAliasOrPrivilege) {
  const std::vector<FakeMessage> msgs = {
      Msg(1, "John Doe", "a", msgattr::kPrivate),  // personal, private flag
      Msg(2, "John Doe", "b"),                     // public to the name: not personal
      Msg(3, "JD", "c"),                           // the alias: personal, not private
      Msg(4, "Other", "d", msgattr::kPrivate),     // someone else's private mail: the sysop's only
  };
  struct Case {
    bool privileged;
    std::uint16_t written, personal;
  };
  // An ordinary caller receives messages 1 to 3, of which 1 and 3 count as personal. A privileged
  // caller also receives 4, and then all four count, number 2 included.
  for (const Case c : {Case{false, 3, 2}, Case{true, 4, 4}}) {
    TempDir dir;
    BlueWavePacketSettings s = Settings();
    s.work_directory = dir.path();
    s.caller.privileged = c.privileged;
    FakeMessageBase base(msgs);
    BlueWavePacketWriter w(HostFileSystem(), s, log_);
    ASSERT_TRUE(w.Begin().ok());
    ASSERT_TRUE(w.BeginArea(FixtureAreas()[0]).ok());
    OfferAll(w, base);
    // Finish is called here with the area still open, and its mix record must come out complete
    // all the same.
    ASSERT_TRUE(w.Finish().ok());
    const Bytes mix = ReadBytes(dir.Sub("MUFFINBB.mix"));
    ASSERT_EQ(mix.size(), 14u);
    EXPECT_EQ(LoadU16(&mix[6]), c.written);
    EXPECT_EQ(LoadU16(&mix[8]), c.personal) << c.privileged;
    const Bytes fti = ReadBytes(dir.Sub("MUFFINBB.fti"));
    ASSERT_EQ(fti.size(), c.written * 186u);
    EXPECT_EQ(LoadU16(&fti[178]), 0x0001);
    EXPECT_EQ(LoadU16(&fti[186 + 178]), 0x0000);
    // Message 3 counts as personal through the alias, yet its flag word is 0: bit 0x0001 follows
    // the message's private attribute, not the personal count.
    EXPECT_EQ(LoadU16(&fti[2 * 186 + 178]), 0x0000);
    if (c.privileged) {
      EXPECT_EQ(LoadU16(&fti[3 * 186 + 178]), 0x0001);
    }
  }
}

// The same read-only area and the same message give opposite results: BlueWave takes it, QWK
// leaves it out. The refusal shows only in the result of OfferAll, as BeginArea succeeds for both
// writers.
TEST_F(BlueWaveWriterTest, SelectionDiffersFromQwkForReadOnlyArea) {
  FakeMessageBase bw_base({Msg(1, "All", "news")});
  BlueWavePacketWriter bw(HostFileSystem(), Settings(), log_);
  Pack(bw, {{3, &bw_base}});
  EXPECT_EQ(written_.back(), (std::vector<bool>{true}));

  TempDir qdir;
  QwkPacketSettings q;
  q.work_directory = qdir.path();
  q.caller = FixtureCaller();
  FakeMessageBase q_base({Msg(1, "All", "news")});
  QwkPacketWriter qwk(HostFileSystem(), q, log_);
  ASSERT_TRUE(qwk.Begin().ok());
  ASSERT_TRUE(qwk.BeginArea(FixtureAreas()[3]).ok());
  EXPECT_EQ(OfferAll(qwk, q_base), (std::vector<bool>{false}));
}

TEST_F(BlueWaveWriterTest, PrivateOnlyAreaSkipsOthersMailUnlessPrivileged) {
  for (bool privileged : {false, true}) {
    TempDir dir;
    BlueWavePacketSettings s = Settings();
    s.work_directory = dir.path();
    s.caller.privileged = privileged;
    FakeMessageBase base(
        {Msg(1, "Other", "x", msgattr::kPrivate), Msg(2, "John Doe", "y", msgattr::kPrivate)});
    BlueWavePacketWriter w(HostFileSystem(), s, log_);
    ASSERT_TRUE(w.Begin().ok());
    ASSERT_TRUE(w.BeginArea(FixtureAreas()[2]).ok());
    // Only the first result depends on the caller: mail to someone else is taken when the flag is
    // set, mail to the caller's own name in both rounds.
    EXPECT_EQ(OfferAll(w, base), (std::vector<bool>{privileged, true}));
  }
}

TEST_F(BlueWaveWriterTest, PersonalAttachIsCopiedFlaggedAndNotedForTheReceivedMark) {
  dir_.Write("attach/nodelist.zip", "z");
  FakeMessage mine = Msg(1, "John Doe", "x", msgattr::kPrivate | msgattr::kFileAttach);
  mine.subject = "nodelist.zip";
  // The attached file exists, but the message is addressed to All and so is not personal: its
  // attach flag must stay off in the index.
  FakeMessage theirs = Msg(2, "All", "y", msgattr::kFileAttach);
  theirs.subject = "nodelist.zip";
  FakeMessage evil = Msg(3, "JD", "z", msgattr::kFileAttach);
  // A subject with directory parts is not taken as an attachment, although the alias makes the
  // message personal: no file is listed for it and its flags stay 0.
  evil.subject = "../../etc/passwd";
  FakeMessageBase base({mine, theirs, evil});
  BlueWavePacketSettings s = Settings();
  dir_.Write("bulletins/newfiles.txt", "new files");
  s.bulletins.files = dir_.Sub("bulletins/newfiles.txt");
  s.bulletins.want_files = true;
  BlueWavePacketWriter w(HostFileSystem(), s, log_);
  Pack(w, {{0, &base}});
  // The bulletin and the attached file are copied in under their plain names.
  EXPECT_EQ(ReadText(dir_.Sub("bluelist")),
            "MUFFINBB.inf\nMUFFINBB.fti\nMUFFINBB.mix\nMUFFINBB.dat\nnewfiles.txt\nnodelist.zip\n");
  EXPECT_EQ(ReadText(dir_.Sub("nodelist.zip")), "z");
  EXPECT_EQ(ReadText(dir_.Sub("newfiles.txt")), "new files");
  const Bytes fti = File("fti");
  // 0x0001 for private and 0x0010 for the attached file.
  EXPECT_EQ(LoadU16(&fti[178]), 0x0011);
  EXPECT_EQ(LoadU16(&fti[186 + 178]), 0x0000);
  EXPECT_EQ(LoadU16(&fti[2 * 186 + 178]), 0x0000);
  // Marked received only after the packet arrived: the writer notes the message, the base
  // is not touched while packing.
  EXPECT_EQ(w.ReceivedMarks(), (std::vector<ReceivedMark>{{1, 1}}));
  for (std::uint32_t n : {1u, 2u, 3u}) EXPECT_EQ(base.Find(n)->attributes & msgattr::kReceived, 0u) << n;
  ASSERT_EQ(log_.lines.size(), 1u);
}

TEST_F(BlueWaveWriterTest, RepeatedPacketsAreIdentical) {
  BlueWavePacketSettings s = Settings();
  TempDir bbs;
  bbs.Write("welcome.bbs", "Hello");
  s.bulletins.welcome = bbs.Sub("welcome.bbs");
  s.bulletins.want_welcome = true;
  BlueWavePacketWriter first(HostFileSystem(), s, log_);
  Pack(first, {});
  // Must be read before the second run, which writes to the same path. Equal bytes mean that
  // nothing varying between runs, such as the time, reaches the header.
  const Bytes inf1 = File("inf");
  BlueWavePacketWriter second(HostFileSystem(), s, log_);
  Pack(second, {});
  EXPECT_EQ(File("inf"), inf1);
}

TEST_F(BlueWaveWriterTest, MissingWelcomeBulletinIsLoggedAndNotAnnounced) {
  BlueWavePacketSettings s = Settings();
  s.bulletins.welcome = dir_.Sub("no-such/welcome.bbs");
  s.bulletins.want_welcome = true;
  BlueWavePacketWriter w(HostFileSystem(), s, log_);
  // A missing bulletin does not fail the packet: the steps inside Pack still have to succeed.
  Pack(w, {});
  EXPECT_EQ(File("inf")[1], 0);  // the reader is not sent looking for it
  EXPECT_EQ(ReadText(dir_.Sub("bluelist")), "MUFFINBB.inf\nMUFFINBB.fti\nMUFFINBB.mix\nMUFFINBB.dat\n");
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0],
            "Bulletin Welcome left out of the packet (missing): " + dir_.Sub("no-such/welcome.bbs"));
}

TEST_F(BlueWaveWriterTest, AbortRemovesEverythingWritten) {
  FakeMessageBase base({Msg(1, "All", "a")});
  BlueWavePacketWriter w(HostFileSystem(), Settings(), log_);
  Pack(w, {{0, &base}});
  // Called after Finish, so even a completed packet is taken away, its bluelist included.
  w.Abort();
  EXPECT_TRUE(FindFiles(dir_.path(), "*").empty());
}

}  // namespace
}  // namespace plim::test
