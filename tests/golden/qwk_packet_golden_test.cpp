// The QWK packet's binary records as literal images: the 128-byte header block of
// messages.dat, the producer block and the 5-byte index record with its MBF single.
#include <gtest/gtest.h>

#include "golden/golden_image.h"
#include "packets/mbf_float.h"
#include "packets/qwk_format.h"

namespace plim {
namespace {

using golden::At;
using golden::Image;
using golden::SameBytes;

constexpr std::uint8_t kBlank = ' ';

TEST(QwkHeaderGolden, EncodesEveryFieldAtItsOffset) {
  QwkHeader h;
  h.status = ' ';
  h.number = 1234;
  h.date = "07-05-97";
  h.time = "14:30";
  h.to = "JOE USER";
  h.from = "SAM SYSOP";
  h.subject = "Muffins on Friday";
  h.blocks = 3;
  h.conference = 300;
  const Bytes image = Image(128,
                            {
                                At(0, " "),                   // status
                                At(1, "1234"),                // number, left-aligned in 7
                                At(8, "07-05-97"),            // date
                                At(16, "14:30"),              // time
                                At(21, "JOE USER"),           // to (25)
                                At(46, "SAM SYSOP"),          // from (25)
                                At(71, "Muffins on Friday"),  // subject (25)
                                At(116, "3"),                 // blocks, header included (6)
                                At(122, {0xE1}),              // active
                                At(123, {0x2C, 0x01}),        // conference 300, little-endian
                            },
                            kBlank);
  EXPECT_TRUE(SameBytes(EncodeQwkHeader(h), image));
}

TEST(QwkHeaderGolden, ProducerBlock) {
  EXPECT_TRUE(SameBytes(
      QwkProducerBlock(),
      Image(128, {At(0, "Produced by Qmail...Copyright (c) 1987 by Sparkware.  All Rights Reserved")},
            kBlank)));
}

// The header's block number, counted from 1 for block 0, as an MBF single, then a 0 byte.
TEST(QwkIndexGolden, MbfBlockNumbers) {
  struct Case {
    std::uint32_t block;
    Bytes record;
  };
  const Case cases[] = {
      {1, {0x00, 0x00, 0x00, 0x81, 0x00}},     {2, {0x00, 0x00, 0x00, 0x82, 0x00}},
      {3, {0x00, 0x00, 0x40, 0x82, 0x00}},     {9, {0x00, 0x00, 0x10, 0x84, 0x00}},
      {100, {0x00, 0x00, 0x48, 0x87, 0x00}},   {131, {0x00, 0x00, 0x03, 0x88, 0x00}},
      {65536, {0x00, 0x00, 0x00, 0x91, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameBytes(EncodeQwkIndexRecord(c.block), c.record)) << c.block;
    EXPECT_EQ(DecodeMbf({c.record[0], c.record[1], c.record[2], c.record[3]}), double(c.block)) << c.block;
  }
}

}  // namespace
}  // namespace plim
