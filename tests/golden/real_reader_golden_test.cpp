// Reply files written by a real offline reader (MultiMail 0.52, the Debian package) for a
// small QWK and BlueWave packet, kept in tests/corpus/: the door's readers must find every
// field the reader wrote where the reader put it.
#include <gtest/gtest.h>

#include "packets/bluewave_reply_format.h"
#include "packets/offline_config.h"
#include "packets/qwk_reply_format.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

Bytes CorpusFile(const std::string& name) {
  Result<Bytes> b = ReadWholeFile(std::string(PLIM_SOURCE_DIR) + "/tests/corpus/" + name);
  EXPECT_TRUE(b.ok()) << name;
  return b.ok() ? *b : Bytes{};
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// MUFFIN.MSG from MultiMail's muffin.rep: a private reply in conference 2 to message 2,
// a new letter to All and a reply in conference 2 with the subject it was given.
TEST(RealReaderGolden, MultiMailQwkReply) {
  const Bytes file = CorpusFile("qwk_reply/good/multimail.msg");
  ASSERT_EQ(file.size(), 1024u);
  QwkReplyReader reader(file);
  QwkReplyReader::Reply r;

  ASSERT_EQ(reader.Next(&r), QwkReplyReader::Step::kReply);
  EXPECT_EQ(r.header_block, 1u);
  EXPECT_EQ(r.text_blocks, 2u);
  EXPECT_TRUE(r.header.IsPrivate());
  EXPECT_EQ(r.header.conference, 2);
  EXPECT_EQ(r.header.date, "12-25-26");
  EXPECT_EQ(r.header.time, "10:50");
  EXPECT_EQ(Trimmed(r.header.to), "SAM SYSOP");
  EXPECT_EQ(Trimmed(r.header.from), "JOE USER");
  EXPECT_EQ(Trimmed(r.header.subject), "Re: Netmail test");
  EXPECT_EQ(r.header.reference, 2u);
  const std::string text = reader.Text(r);
  EXPECT_EQ(text.substr(0, 38), "-=> SAM SYSOP wrote to JOE USER <=-\r\r ");
  EXPECT_NE(text.find("\rThe muffins were great. See you on Friday!\rJoe\r"), std::string::npos);
  EXPECT_NE(text.find("\r--- MultiMail/Linux v0.52\r"), std::string::npos);

  ASSERT_EQ(reader.Next(&r), QwkReplyReader::Step::kReply);
  EXPECT_EQ(r.header_block, 4u);
  EXPECT_FALSE(r.header.IsPrivate());
  EXPECT_EQ(r.header.conference, 1);
  EXPECT_EQ(Trimmed(r.header.to), "All");
  EXPECT_EQ(r.header.reference, 0u);
  EXPECT_EQ(r.header.blocks, 2);

  ASSERT_EQ(reader.Next(&r), QwkReplyReader::Step::kReply);
  EXPECT_EQ(r.header_block, 6u);
  EXPECT_EQ(r.header.conference, 2);
  EXPECT_EQ(Trimmed(r.header.subject), "cipe");
  EXPECT_EQ(reader.Next(&r), QwkReplyReader::Step::kEnd);
}

// MUFFIN.UPL from MultiMail's muffin.new: a public reply in MUFFIN to message 1 and a
// private netmail reply to 1:234/56.
TEST(RealReaderGolden, MultiMailBlueWaveUpl) {
  const BlueWaveUpl upl = ParseBlueWaveUpl(CorpusFile("bluewave_upl/good/multimail.upl"));
  ASSERT_TRUE(upl.header_complete);
  EXPECT_EQ(upl.header.reader_name, "MultiMail/Linux");
  EXPECT_EQ(upl.header.header_length, 256);
  EXPECT_EQ(upl.header.record_length, 320);
  EXPECT_EQ(upl.header.login_name, "JOE USER");
  EXPECT_EQ(upl.header.alias, "JOEY");
  EXPECT_EQ(upl.header.tear_line, "MultiMail/Linux");
  ASSERT_EQ(upl.records.size(), 2u);

  const BlueWaveUplRecord& echo = upl.records[0];
  EXPECT_EQ(echo.from, "JOE USER");
  EXPECT_EQ(echo.to, "Sam Sysop");
  EXPECT_EQ(echo.subject, "Re: Muffins on Friday");
  EXPECT_EQ(echo.msg_attributes, 0x0020);  // a reply, public, not netmail
  EXPECT_EQ(echo.date, 0x6B2E4ABBu);
  EXPECT_EQ(echo.reply_to, 1u);
  EXPECT_EQ(echo.text_file, "00000.MSG");
  EXPECT_EQ(echo.area_tag, "MUFFIN");
  EXPECT_EQ(echo.network_type, 0);
  EXPECT_TRUE(echo.complete);

  const BlueWaveUplRecord& net = upl.records[1];
  EXPECT_EQ(net.subject, "Re: Netmail test");
  EXPECT_EQ(net.dest_zone, 1);
  EXPECT_EQ(net.dest_net, 234);
  EXPECT_EQ(net.dest_node, 56);
  EXPECT_EQ(net.dest_point, 0);
  EXPECT_EQ(net.msg_attributes, 0x0012);  // private netmail
  EXPECT_EQ(net.net_attributes, 0);
  EXPECT_EQ(net.date, 0x6B2E4ACBu);
  EXPECT_EQ(net.text_file, "00001.MSG");
  EXPECT_EQ(net.area_tag, "NETMAIL");
}

// MUFFIN.OLC from the same packet, after NETMAIL was unsubscribed.
TEST(RealReaderGolden, MultiMailOfflineConfig) {
  const OfflineConfig c = ParseOlc(CorpusFile("olc/good/multimail.olc"));
  EXPECT_TRUE(c.area_changes);
  EXPECT_EQ(c.areas, std::vector<std::string>{"MUFFIN"});
}

}  // namespace
}  // namespace plim
