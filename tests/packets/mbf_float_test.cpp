/*
 * Checks that whole numbers are encoded into four floating-point bytes with known values and that
 * decoding returns the same number as long as it fits in 24 bits.
 */
#include "packets/mbf_float.h"

#include <gtest/gtest.h>

namespace plim {
namespace {

struct MbfCase {
  std::uint32_t value;
  MbfBytes bytes;
};

TEST(MbfFloatTest, EncodesWholeNumbersAsPublished) {
  // The last byte is the exponent, 0x81 for 1 and one more per doubling. 3 is 1.5 * 2: exponent
  // 0x82, with the half as 0x40 in the byte before.
  const MbfCase cases[] = {
      {0, {0x00, 0x00, 0x00, 0x00}},    {1, {0x00, 0x00, 0x00, 0x81}},        {2, {0x00, 0x00, 0x00, 0x82}},
      {3, {0x00, 0x00, 0x40, 0x82}},    {4, {0x00, 0x00, 0x00, 0x83}},        {9, {0x00, 0x00, 0x10, 0x84}},
      {17, {0x00, 0x00, 0x08, 0x85}},   {255, {0x00, 0x00, 0x7F, 0x88}},      {256, {0x00, 0x00, 0x00, 0x89}},
      {1000, {0x00, 0x00, 0x7A, 0x8A}}, {0xFFFFFF, {0xFF, 0xFF, 0x7F, 0x98}},
  };
  for (const MbfCase& c : cases) {
    EXPECT_EQ(EncodeMbf(c.value), c.bytes) << c.value;
  }
}

TEST(MbfFloatTest, DecodeInvertsEncodeForBlockNumbers) {
  for (std::uint32_t v : {1u, 2u, 3u, 17u, 128u, 4097u, 99999u, 16777215u}) {
    EXPECT_EQ(DecodeMbf(EncodeMbf(v)), static_cast<double>(v)) << v;
  }
  EXPECT_EQ(DecodeMbf({0x00, 0x00, 0x80, 0x81}), -1.0);  // the sign bit
  // Above 24 bits only the top 24 survive.
  EXPECT_EQ(DecodeMbf(EncodeMbf(0x1000001)), static_cast<double>(0x1000000));
}

}  // namespace
}  // namespace plim
