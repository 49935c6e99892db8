// A QWK reader's reply file (<root>.MSG) as a literal image: the reply header block and
// its text blocks, read back as the door reads them.
#include <gtest/gtest.h>

#include "golden/golden_image.h"
#include "packets/qwk_reply_format.h"

namespace plim {
namespace {

using golden::At;
using golden::Concat;
using golden::Image;
using golden::SameBytes;

constexpr std::uint8_t kBlank = ' ';

// A reply to QWKMAIL as a reader writes it: blank-padded ASCII fields.
const Bytes kReplyHeader = Image(128,
                                 {
                                     At(0, "*"),           // private
                                     At(1, "  12"),        // conference 12
                                     At(8, "07-05-97"),    // date
                                     At(16, "14:30"),      // time
                                     At(21, "QWKMAIL"),    // to
                                     At(46, "JOE USER"),   // from
                                     At(71, "ADD"),        // subject
                                     At(108, "12345678"),  // reference, the whole field
                                     At(116, "3"),         // blocks: header and two text blocks
                                     At(122, {0xE1}),
                                 },
                                 kBlank);

TEST(QwkReplyGolden, DecodesTheHeaderBlock) {
  const QwkReplyHeader h = DecodeQwkReplyHeader(kReplyHeader.data());
  EXPECT_EQ(h.status, '*');
  EXPECT_TRUE(h.IsPrivate());
  EXPECT_EQ(h.conference, 12);
  EXPECT_EQ(h.date, "07-05-97");
  EXPECT_EQ(h.time, "14:30");
  EXPECT_EQ(h.to, "QWKMAIL" + std::string(18, ' '));
  EXPECT_EQ(h.from, "JOE USER" + std::string(17, ' '));
  EXPECT_EQ(h.subject, "ADD" + std::string(22, ' '));
  EXPECT_EQ(h.reference, 12345678u);
  EXPECT_EQ(h.blocks, 3);
}

TEST(QwkReplyGolden, EncodesTheHeaderBlock) {
  QwkReplyHeader h;
  h.status = '*';
  h.date = "07-05-97";
  h.time = "14:30";
  h.to = "QWKMAIL";
  h.from = "JOE USER";
  h.subject = "ADD";
  h.reference = 12345678;
  Bytes expected = kReplyHeader;
  expected[1] = '1', expected[2] = '2', expected[3] = ' ', expected[4] = ' ';  // written left-aligned
  EXPECT_TRUE(SameBytes(EncodeQwkReplyHeader(h, 12, 3), expected));
}

// The reply file: block 0 (the BBS id, ignored), then the reply and its text blocks, 0xE3
// ending each line; the text is read as CR-ended lines.
TEST(QwkReplyGolden, ReadsTextBlocks) {
  const Bytes file =
      Concat({Image(128, {At(0, "MUFFIN")}, kBlank), kReplyHeader,
              Image(128, {At(0, "Hi there"), At(8, {0xE3}), At(9, "Line 2"), At(15, {0xE3})}, kBlank),
              Image(128, {At(0, "End"), At(3, {0xE3})}, kBlank)});
  QwkReplyReader reader(file);
  QwkReplyReader::Reply reply;
  ASSERT_EQ(reader.Next(&reply), QwkReplyReader::Step::kReply);
  EXPECT_EQ(reply.header_block, 1u);
  EXPECT_EQ(reply.text_blocks, 2u);
  EXPECT_EQ(reader.Text(reply),
            "Hi there\rLine 2\r" + std::string(112, ' ') + "End\r" + std::string(124, ' '));
  EXPECT_EQ(reader.Next(&reply), QwkReplyReader::Step::kEnd);
}

}  // namespace
}  // namespace plim
