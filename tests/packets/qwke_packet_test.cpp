// QWKE packets: toreader.ext with the caller's areas and their flags, listed for the
// archiver; the whole To, From and Subject at the top of a message text when the header
// cuts them; the netmail sender as "<name> @ <address>"; nothing of it in a plain packet.
#include <gtest/gtest.h>

#include "common/log_sink.h"
#include "packet_fixture.h"
#include "packets/qwk_writer.h"

namespace plim::test {
namespace {

constexpr char kE3 = static_cast<char>(0xE3);

const std::string k35 = "Maximilian Alexander Montgomery III";
const std::string k60 = "A sixty character subject about packets, readers and doors!!";

class QwkePacketTest : public ::testing::Test {
 protected:
  QwkPacketSettings Settings(bool qwke) {
    QwkPacketSettings s;
    s.work_directory = dir_.path();
    s.packet_name = "MUFFIN";
    s.caller = FixtureCaller();
    s.bbs_areas = FixtureAreas();
    s.qwke = qwke;
    return s;
  }
  // The text blocks of the one message packed from `m` in area `area_index`.
  std::string PackOne(const FakeMessage& m, bool qwke, int area_index = 0) {
    FakeMessageBase base({m});
    QwkPacketWriter w(Settings(qwke), log_);
    EXPECT_TRUE(w.Begin().ok());
    EXPECT_TRUE(w.BeginArea(FixtureAreas()[area_index]).ok());
    EXPECT_EQ(OfferAll(w, base), std::vector<bool>{true});
    EXPECT_TRUE(w.Finish().ok());
    const Bytes dat = ReadBytes(dir_.Sub("messages.dat"));
    header_ = Slice(dat, 128, 128);
    return Slice(dat, 256, dat.size());
  }
  std::string header_;  // the header block of the message PackOne packed
  TempDir dir_;
  RecordingLogSink log_;
};

TEST_F(QwkePacketTest, ToReaderListsTheReadableAreasWithTheirFlags) {
  QwkPacketSettings s = Settings(true);
  // Area 1 public and private, tagged; 2 echomail, public only, tagged; 3 netmail, private
  // only, not tagged; 4 read-only news the caller may not read; 5 a division.
  s.bbs_areas[0].uses_alias = true;
  s.bbs_areas[3].caller_has_access = false;
  PacketArea gateway;
  gateway.number = 6;
  gateway.tag = "uucp";
  gateway.is_netmail = gateway.allows_private = gateway.caller_has_access = gateway.tagged = true;
  PacketArea news = s.bbs_areas[3];
  news.number = 7;
  news.caller_has_access = true;
  s.bbs_areas.push_back(gateway);
  s.bbs_areas.push_back(news);
  s.uucp_base = "UUCP";
  FakeMessageBase base;
  QwkPacketWriter w(s, log_);
  ASSERT_TRUE(w.Begin().ok());
  ASSERT_TRUE(w.Finish().ok());
  EXPECT_EQ(ReadText(dir_.Sub("toreader.ext")),
            "ALIAS Jd\r\n"
            "AREA 1 aH\r\n"
            "AREA 2 aOE\r\n"
            "AREA 3 P\r\n"
            "AREA 6 aPI\r\n"
            "AREA 7 R\r\n");
  const std::string list = ReadText(dir_.Sub("qwklist"));
  EXPECT_NE(list.find("door.id\ntoreader.ext\n"), std::string::npos) << list;

  // A caller without an alias gets no ALIAS line.
  TempDir other;
  s.work_directory = other.path();
  s.caller.alias.clear();
  QwkPacketWriter w2(s, log_);
  ASSERT_TRUE(w2.Begin().ok());
  ASSERT_TRUE(w2.Finish().ok());
  EXPECT_EQ(ReadText(other.Sub("toreader.ext")).rfind("AREA 1 aH\r\n", 0), 0u);
}

TEST_F(QwkePacketTest, PlainPacketHasNoQwkeFileAndNoHeaderLines) {
  FakeMessage m = Msg(1, k35, "Body\r");
  m.from = k35;
  m.subject = k60;
  EXPECT_EQ(PackOne(m, false).substr(0, 6), std::string("Body") + kE3 + kE3);
  EXPECT_FALSE(IsRegularFile(dir_.Sub("toreader.ext")));
  EXPECT_EQ(ReadText(dir_.Sub("qwklist")).find("toreader"), std::string::npos);
}

TEST_F(QwkePacketTest, LongValuesComeWholeAtTheTopOfTheText) {
  struct Case {
    std::string to, from, subject;
    std::string lines;  // what precedes "Body"
  };
  const std::string e3(1, kE3);
  const Case cases[] = {
      {k35, k35, k60, "To: " + k35 + e3 + "From: " + k35 + e3 + "Subject: " + k60 + e3 + e3},
      {"All", "Sysop Sam", k60, "Subject: " + k60 + e3 + e3},
      {"All", std::string(26, 'F'), "Hi", "From: " + std::string(26, 'F') + e3 + e3},
      {std::string(25, 'T'), std::string(25, 'F'), std::string(25, 'S'), ""},
  };
  for (const Case& c : cases) {
    FakeMessage m = Msg(1, c.to, "Body\r");
    m.from = c.from;
    m.subject = c.subject;
    const std::string text = PackOne(m, true);
    EXPECT_EQ(text.substr(0, c.lines.size() + 5), c.lines + "Body" + kE3) << c.lines;
    // The header keeps its 25 characters of each.
    EXPECT_EQ(header_.substr(21, 25), (c.to + std::string(25, ' ')).substr(0, 25));
    EXPECT_EQ(header_.substr(71, 25), (c.subject + std::string(25, ' ')).substr(0, 25));
  }
}

TEST_F(QwkePacketTest, NetmailSenderIsNameAtAddress) {
  FakeMessage m = Msg(1, "John Doe", "Hi\r", msgattr::kPrivate);
  m.from = "Ned Netter";
  m.orig = NetAddress{1, 234, 99, 0};
  EXPECT_EQ(PackOne(m, true, 2).substr(0, 4), std::string("Hi") + kE3 + kE3);
  EXPECT_EQ(header_.substr(46, 25), "Ned Netter @ 1:234/99    ");
  // A name that makes the pair longer than the header: the From line carries it whole.
  m.from = "Konstantin Alexandrovich Petrovskiy";
  m.orig = NetAddress{2, 5020, 1234, 5};
  const std::string whole = "Konstantin Alexandrovich Petrovskiy @ 2:5020/1234.5";
  EXPECT_EQ(PackOne(m, true, 2).substr(0, whole.size() + 10), "From: " + whole + kE3 + kE3 + "Hi");
  EXPECT_EQ(header_.substr(46, 25), whole.substr(0, 25));
}

}  // namespace
}  // namespace plim::test
