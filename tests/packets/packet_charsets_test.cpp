// Both packet writers give readers CP437: a message whose CHRS kludge (in the control
// information or among the text's kludges) names UTF-8, CP866 or LATIN-1 has its text,
// From, To and Subject converted; the text is converted before it is cut into lines, so
// the QWK wrap never splits a character, and the text's CHRS kludge then says CP437 (a
// reader honouring LATIN-1 would draw the CP437 bytes wrongly); a set the door cannot read
// is packed as it is and named in the log once.
#include <gtest/gtest.h>

#include "common/log_sink.h"
#include "packet_fixture.h"
#include "packets/bluewave_writer.h"
#include "packets/qwk_writer.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

constexpr char kE3 = static_cast<char>(0xE3);

FakeMessage Letter(std::uint32_t n, std::string from, std::string to, std::string subject, std::string text,
                   std::string control = "") {
  FakeMessage m = Msg(n, std::move(to), std::move(text));
  m.from = std::move(from);
  m.subject = std::move(subject);
  m.control_info = std::move(control);
  return m;
}

// The letters in their sets, and what each is in CP437.
struct Marked {
  FakeMessage message;
  std::string from, to, subject, body;  // CP437; body: the text after its kludges
  std::string kludge;                   // the CHRS kludge of the packed text ("" none)
};

constexpr char kCp437Kludge[] =
    "\x01"
    "CHRS: CP437 2";

// What a packed text holds of its character-set kludges.
void ExpectKludge(const Marked& m, const std::string& text) {
  if (!m.kludge.empty()) {
    EXPECT_NE(text.find(m.kludge), std::string::npos) << m.message.number << ": " << text;
  }
  for (const char* original : {"UTF-8", "CP866", "latin-1", "charset"})
    EXPECT_EQ(text.find(original), std::string::npos) << m.message.number << ": " << text;
}

std::vector<Marked> MarkedLetters() {
  return {
      // UTF-8, marked in the text.
      {Letter(1, "Иван Петров", "Jürgen Groß", "Привет, мир",
              "\x01"
              "CHRS: UTF-8 4\rGrüße aus Köln, Жук!\r"),
       "Ivan Petrov", "J\x81rgen Gro\xE1", "Privet, mir",
       "Gr\x81\xE1"
       "e aus K\x94ln, Zhuk!",
       kCp437Kludge},
      // CP866, marked in the control information: "Привет" and a box corner.
      {Letter(2, "\x88\xA2\xA0\xAD", "All", "\x92\xA5\xAC\xA0", "\x8F\xE0\xA8\xA2\xA5\xE2 \xC9\r",
              "\x01MSGID: 2:5020/1 1\x01"
              "CHRS: CP866 2"),
       "Ivan", "All", "Tema", "Privet \xC9", ""},
      // LATIN-1, the older keyword, in any case.
      {Letter(3, "Ren\xE9", "All", "Caf\xE9",
              "\x01"
              "charset: latin-1\rCaf\xE9 cr\xE8me\r"),
       "Ren\x82", "All", "Caf\x82",
       "Caf\x82 cr\x8A"
       "me",
       kCp437Kludge},
      // Unmarked and CP437: byte for byte.
      {Letter(4, "Jos\x82", "All",
              "Gr\x81\xE1"
              "e",
              "Caf\x82\r"),
       "Jos\x82", "All",
       "Gr\x81\xE1"
       "e",
       "Caf\x82", ""},
      {Letter(5, "Jos\x82", "All", "x",
              "\x01"
              "CHRS: CP437 2\rCaf\x82\r"),
       "Jos\x82", "All", "x", "Caf\x82", kCp437Kludge},
  };
}

std::string Field(const std::string& block, std::size_t offset) {
  std::string f = block.substr(offset, 25);
  while (!f.empty() && f.back() == ' ') f.pop_back();
  return f;
}

class PacketCharsetsTest : public ::testing::Test {
 protected:
  TempDir dir_;
  RecordingLogSink log_;
};

TEST_F(PacketCharsetsTest, QwkTextsAndHeadersInCp437) {
  std::vector<FakeMessage> messages;
  for (const Marked& m : MarkedLetters()) messages.push_back(m.message);
  FakeMessageBase base(messages);
  QwkPacketSettings s;
  s.work_directory = dir_.path();
  s.caller = FixtureCaller();
  s.bbs_areas = FixtureAreas();
  QwkPacketWriter w(HostFileSystem(), s, log_);
  ASSERT_TRUE(w.Begin().ok());
  ASSERT_TRUE(w.BeginArea(FixtureAreas()[0]).ok());
  OfferAll(w, base);
  ASSERT_TRUE(w.Finish().ok());
  const Bytes dat = ReadBytes(dir_.Sub("messages.dat"));
  std::size_t block = 1;
  for (const Marked& m : MarkedLetters()) {
    const std::string header = Slice(dat, block * 128, 128);
    EXPECT_EQ(Field(header, 21), m.to) << m.message.number;
    EXPECT_EQ(Field(header, 46), m.from) << m.message.number;
    EXPECT_EQ(Field(header, 71), m.subject) << m.message.number;
    const std::size_t blocks = std::stoul(header.substr(116, 6));
    const std::string text = Slice(dat, (block + 1) * 128, (blocks - 1) * 128);
    EXPECT_NE(text.find(m.body + kE3), std::string::npos) << m.message.number << ": " << text;
    ExpectKludge(m, text);
    block += blocks;
  }
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(PacketCharsetsTest, BlueWaveTextsAndHeadersInCp437) {
  std::vector<FakeMessage> messages;
  for (const Marked& m : MarkedLetters()) messages.push_back(m.message);
  FakeMessageBase base(messages);
  BlueWavePacketSettings s;
  s.work_directory = dir_.path();
  s.packet_name = "MUFFIN";
  s.caller = FixtureCaller();
  s.bbs_areas = FixtureAreas();
  BlueWavePacketWriter w(HostFileSystem(), s, log_);
  ASSERT_TRUE(w.Begin().ok());
  ASSERT_TRUE(w.BeginArea(FixtureAreas()[0]).ok());
  OfferAll(w, base);
  ASSERT_TRUE(w.Finish().ok());
  const Bytes fti = ReadBytes(dir_.Sub("MUFFIN.fti"));
  const std::string dat = ReadText(dir_.Sub("MUFFIN.dat"));
  std::size_t record = 0;
  for (const Marked& m : MarkedLetters()) {
    const std::size_t at = record++ * 186;
    EXPECT_EQ(CField(fti, at, 36), m.from) << m.message.number;
    EXPECT_EQ(CField(fti, at + 72, 72), m.subject) << m.message.number;
    const std::uint32_t offset = LoadU32(&fti[at + 170]), length = LoadU32(&fti[at + 174]);
    const std::string text = dat.substr(offset + 1, length);
    EXPECT_NE(text.find(m.body + "\r"), std::string::npos) << m.message.number << ": " << text;
    ExpectKludge(m, text);
  }
  EXPECT_EQ(CField(fti, 36, 36), "J\x81rgen Gro\xE1");
}

TEST_F(PacketCharsetsTest, QwkCutsLinesOfTheConvertedText) {
  // 100 e-acute are 200 bytes of UTF-8 and 100 characters of CP437: lines of 78 and 22,
  // after the kludge that now says CP437.
  std::string utf8 =
      "\x01"
      "CHRS: UTF-8 4\r";
  for (int i = 0; i < 100; ++i) utf8 += "\xC3\xA9";
  FakeMessageBase base({Msg(1, "All", utf8 + "\r")});
  QwkPacketSettings s;
  s.work_directory = dir_.path();
  s.caller = FixtureCaller();
  QwkPacketWriter w(HostFileSystem(), s, log_);
  ASSERT_TRUE(w.Begin().ok());
  ASSERT_TRUE(w.BeginArea(FixtureAreas()[0]).ok());
  OfferAll(w, base);
  ASSERT_TRUE(w.Finish().ok());
  const std::string text = Slice(ReadBytes(dir_.Sub("messages.dat")), 256, 128 * 2);
  const std::string lines =
      std::string(kCp437Kludge) + kE3 + std::string(78, '\x82') + kE3 + std::string(22, '\x82') + kE3 + kE3;
  EXPECT_EQ(text.substr(0, lines.size()), lines);
}

TEST_F(PacketCharsetsTest, UnknownSetIsPackedAsItIsAndLoggedOnce) {
  FakeMessageBase base({Msg(1, "All",
                            "\x01"
                            "CHRS: KLINGON 2\rqapla\x9A\r"),
                        Msg(2, "All",
                            "\x01"
                            "CHRS: klingon 2\rqapla\x9A\r")});
  QwkPacketSettings s;
  s.work_directory = dir_.path();
  s.caller = FixtureCaller();
  QwkPacketWriter w(HostFileSystem(), s, log_);
  ASSERT_TRUE(w.Begin().ok());
  ASSERT_TRUE(w.BeginArea(FixtureAreas()[0]).ok());
  OfferAll(w, base);
  ASSERT_TRUE(w.Finish().ok());
  const std::string dat = ReadText(dir_.Sub("messages.dat"));
  EXPECT_NE(dat.find(std::string("qapla\x9A") + kE3), std::string::npos);
  EXPECT_EQ(log_.lines, std::vector<std::string>{
                            "Messages in the character set KLINGON are packed as they are: the door cannot "
                            "convert it to CP437"});
}

}  // namespace
}  // namespace plim::test
