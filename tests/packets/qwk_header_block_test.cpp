// The packet's header block and the reply file's header block are one layout: a header the
// packet writer encodes reads back field for field through the reply decoder.
#include "packets/qwk_header_block.h"

#include <gtest/gtest.h>

#include "packets/qwk_format.h"
#include "packets/qwk_reply_format.h"

namespace plim::test {
namespace {

std::string PadTo(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

TEST(QwkHeaderBlockTest, APacketHeaderReadsBackThroughTheReplyDecoder) {
  QwkHeader h;
  h.status = '+';
  h.number = 4711;
  h.date = "11-14-23";
  h.time = "22:13";
  h.to = "Joe User";
  h.from = "Ann Smith";
  h.subject = "Re: the meeting";
  h.blocks = 3;
  h.conference = 7;
  const Bytes block = EncodeQwkHeader(h);
  ASSERT_EQ(block.size(), kQwkBlockSize);

  const QwkReplyHeader r = DecodeQwkReplyHeader(block.data());
  EXPECT_EQ(r.status, '+');
  EXPECT_EQ(r.conference, 4711);  // the number field: a reply's conference
  EXPECT_EQ(r.date, "11-14-23");
  EXPECT_EQ(r.time, "22:13");
  EXPECT_EQ(r.to, PadTo("Joe User", qwk_field::kTo.width));
  EXPECT_EQ(r.from, PadTo("Ann Smith", qwk_field::kFrom.width));
  EXPECT_EQ(r.subject, PadTo("Re: the meeting", qwk_field::kSubject.width));
  EXPECT_EQ(r.blocks, 3);
  EXPECT_EQ(r.reference, 0u);
  EXPECT_EQ(block[qwk_field::kActive.offset], kQwkActiveFlag);
}

TEST(QwkHeaderBlockTest, FieldsAreCutToTheirWidthAndLeaveTheirNeighboursAlone) {
  Bytes block = BlankQwkBlock();
  PutQwkField(block, qwk_field::kTime, "22:13:59");
  PutQwkField(block, qwk_field::kTo, std::string(30, 'x'));
  EXPECT_EQ(QwkFieldText(block.data(), qwk_field::kTime), "22:13");
  EXPECT_EQ(QwkFieldText(block.data(), qwk_field::kTo), std::string(25, 'x'));
  EXPECT_EQ(QwkFieldText(block.data(), qwk_field::kFrom), std::string(25, ' '));
}

}  // namespace
}  // namespace plim::test
