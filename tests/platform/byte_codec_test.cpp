/*
 * Checks byte order, fixed-width text fields and bounds handling of ByteWriter and ByteReader, by
 * writing a record and reading it back and by feeding the reader short input.
 */
#include "platform/byte_codec.h"

#include <gtest/gtest.h>

namespace plim {
namespace {

TEST(ByteCodecTest, RoundTripsLittleEndianFields) {
  ByteWriter w;
  w.U8(0x12);
  w.U16(0x3456);
  w.U32(0x789ABCDE);
  // The width 4 includes the closing zero, so only HEL fits.
  w.CText("HELLO", 4);
  w.LengthPrefixed("ab", 3);
  EXPECT_EQ(w.bytes(), (Bytes{0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 'H', 'E', 'L', 0, 2, 'a', 'b', 0}));
  ByteReader r(w.bytes());
  EXPECT_EQ(r.U8(), 0x12);
  EXPECT_EQ(r.U16(), 0x3456);
  EXPECT_EQ(r.U32(), 0x789ABCDEu);
  EXPECT_EQ(r.FixedText(4), "HEL");
  EXPECT_EQ(r.LengthPrefixed(3), "ab");
  EXPECT_FALSE(r.failed());
}

TEST(ByteCodecTest, ReadPastEndFailsAndYieldsZero) {
  Bytes b{1, 2, 3};
  ByteReader r(b);
  EXPECT_EQ(r.U16(), 0x0201);
  // One byte is left, too few for two.
  EXPECT_EQ(r.U16(), 0);
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.U8(), 0);  // sticky
}

TEST(ByteCodecTest, LengthByteIsCutToCapacity) {
  Bytes b{200, 'x', 'y'};
  ByteReader r(b);
  EXPECT_EQ(r.LengthPrefixed(2), "xy");
}

}  // namespace
}  // namespace plim
