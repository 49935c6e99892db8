/*
 * Pins the conversions between fixed-size byte fields and strings, the word, hex and integer
 * helpers, the CRC-32 variants and the text form of network addresses. The tests are independent,
 * but inside a test a buffer or address may be reused, so the order of the checks can matter
 * there.
 */
#include "common/text_convert.h"

#include <gtest/gtest.h>

#include <array>

#include "common/crc32.h"
#include "common/net_address.h"

namespace plim {
namespace {

TEST(FieldTest, FieldToStringCutsAtNulOrLength) {
  const std::uint8_t field[] = {'A', 'B', 'C', 0, 'X', 'Y'};
  EXPECT_EQ(FieldToString(field, 6), "ABC");
  EXPECT_EQ(FieldToString(field, 2), "AB");
  const std::uint8_t full[] = {'H', 'I', 'J'};
  EXPECT_EQ(FieldToString(full, 3), "HIJ");
  EXPECT_EQ(FieldToString(full, 0), "");
}

TEST(FieldTest, StringToFieldStoresTextAndOneNul) {
  std::array<std::uint8_t, 40> f;
  f.fill(0xEE);
  // The size counts the NUL: 35 bytes hold 34 characters, with the NUL at index 34. The 0xEE fill
  // makes a write past the field visible.
  StringToField(std::string(40, 'x'), 35, f.data());
  for (int i = 0; i < 34; ++i) EXPECT_EQ(f[i], 'x');
  EXPECT_EQ(f[34], 0);
  EXPECT_EQ(f[35], 0xEE);  // outside the field

  f.fill(0xEE);
  StringToField("0123456789", 35, f.data());
  EXPECT_EQ(FieldToString(f.data(), 35), "0123456789");
  EXPECT_EQ(f[10], 0);
  EXPECT_EQ(f[11], 0xEE);  // bytes after the NUL are left as they were

  f.fill(0xEE);
  StringToField("abc", 3, f.data());
  EXPECT_EQ(FieldToString(f.data(), 3), "ab");
  StringToField("abc", 0, f.data());  // nothing written, no crash
  // The 'a' is left from the size 3 call above, which shows that size 0 did not even store a NUL.
  EXPECT_EQ(f[0], 'a');
}

TEST(TextTest, LastCharPos) {
  // Positions count from 1, so that 0 can mean "not found".
  EXPECT_EQ(LastCharPos('\\', "C:\\MAX\\MSG\\MUFFIN"), 11u);
  EXPECT_EQ(LastCharPos('\\', "MUFFIN"), 0u);
  EXPECT_EQ(LastCharPos('x', ""), 0u);
  EXPECT_EQ(LastCharPos('a', "a"), 1u);
}

TEST(TextTest, HexTexts) {
  EXPECT_EQ(HexLong(255), "000000FF");
  EXPECT_EQ(HexLong(0x00A1B2C3), "00A1B2C3");
  EXPECT_EQ(HexLong(0xFFFFFFFF), "FFFFFFFF");
  EXPECT_EQ(HexLong(0), "00000000");
  EXPECT_EQ(HexWord(0xBEEF), "BEEF");
  EXPECT_EQ(HexByte(0x0A), "0A");
}

// Words count from 1. A semicolon ends the word before it but stays at the front of the next one,
// so "a;b" holds "a" and ";b"; semicolons alone give an empty result.
TEST(TextTest, NthWord) {
  struct Case {
    std::size_t n;
    const char* text;
    const char* want;
  } cases[] = {
      {2, "INTL 2:250/100 1:2/3", "2:250/100"},
      {3, "INTL 2:250/100 1:2/3", "1:2/3"},
      {1, "INTL 2:250/100 1:2/3", "INTL"},
      {2, "a;b", ";b"},
      {1, ";a", ";a"},
      {5, "two words", ""},
      {1, "  \t lead", "lead"},
      {2, "a\tb", "b"},
      {1, "", ""},
      {1, ";;;", ""},
      {0, "a b", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NthWord(c.n, c.text), c.want) << c.n << " " << c.text;
}

// Blanks around the number are dropped, but a tab is not, so "\t7" gives 0 like other text that is
// no number or does not fit 32 bits.
TEST(TextTest, TextToInt) {
  struct Case {
    const char* text;
    std::int32_t want;
  } cases[] = {
      {"  42  ", 42},
      {"4x", 0},
      {"-17", -17},
      {"+5", 5},
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"99999999999999999999", 0},
      {"1 2", 0},
      {"\t7", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.want) << "'" << c.text << "'";
}

TEST(Crc32Test, KnownValues) {
  EXPECT_EQ(Crc32Table()[1], 0x77073096u);
  EXPECT_EQ(Crc32Table()[255], 0x2D02EF8Du);
  // This is the standard check value of CRC-32; its complement is the 0x340BC6D9 expected from
  // Crc32OfUpper below.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  // No final inversion; letters are upper-cased first, nothing else changes.
  EXPECT_EQ(Crc32OfUpper("123456789"), 0x340BC6D9u);
  EXPECT_EQ(Crc32OfUpper("Hello World"), Crc32OfUpper("HELLO WORLD"));
  EXPECT_EQ(Crc32OfUpper("hello, world!"), ~Crc32("HELLO, WORLD!"));
  EXPECT_EQ(Crc32OfUpper(""), 0xFFFFFFFFu);
  EXPECT_NE(Crc32OfUpper("\x82"), Crc32OfUpper("\xA2"));  // code-page letters are not folded
  EXPECT_EQ(Crc32Update('A', 0xFFFFFFFFu), Crc32Feed("A", 1, 0xFFFFFFFFu));
}

TEST(NetAddressTest, Texts) {
  // The fourth part is written only when it is not 0.
  EXPECT_EQ(AddrToText({1, 2, 3, 0}), "1:2/3");
  EXPECT_EQ(AddrToText({1, 2, 3, 4}), "1:2/3.4");
  EXPECT_EQ(AddrToText({2, 250, 100, 3}), "2:250/100.3");
  EXPECT_EQ(AddrToText({65535, 65535, 65535, 65535}), "65535:65535/65535.65535");
  EXPECT_EQ(AddrToTextNoPoint({1, 2, 3, 4}), "1:2/3");
}

TEST(NetAddressTest, Parse) {
  NetAddress a;
  ASSERT_TRUE(ParseNetAddress("2:250/100.3", &a));
  EXPECT_EQ(a, (NetAddress{2, 250, 100, 3}));
  ASSERT_TRUE(ParseNetAddress("1:2/3", &a));
  EXPECT_EQ(a, (NetAddress{1, 2, 3, 0}));
  for (const char* bad :
       {"", "1:2", "1:2/", "1:2/3.", "1:2/3.4.5", "x:2/3", "1:2/3 ", "70000:1/1", "1/2:3"}) {
    // A refused text must leave the output as it was, hence the preset nines. 70000 fails because
    // a part holds at most 65535.
    NetAddress keep{9, 9, 9, 9};
    EXPECT_FALSE(ParseNetAddress(bad, &keep)) << bad;
    EXPECT_EQ(keep, (NetAddress{9, 9, 9, 9}));
  }
}

}  // namespace
}  // namespace plim
