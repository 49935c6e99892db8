/*
 * Pins the exact results of the small text helpers, from number conversion, padding and letter
 * case to name splitting and DOS path parts. The tests share no state, so they can run in any
 * order. Where a table drives a test, the failure message shows the input, which tells which row
 * broke.
 */
#include "common/strings.h"

#include <gtest/gtest.h>

#include "common/door_path_text.h"

namespace plim {
namespace {

// StrToInt answers 0 for text that is not wholly a number or does not fit 32 bits, so a caller
// cannot tell bad input from a real 0.
TEST(StringsTest, Numbers) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(2147483647), "2147483647");
  struct Case {
    const char* text;
    std::int32_t want;
  } cases[] = {{"12", 12}, {"12x", 0}, {"-7", -7}, {"+7", 7},         {"", 0},
               {" 1", 0},  {"1 ", 0},  {"x", 0},   {"2147483648", 0}, {"-2147483648", INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.want) << "'" << c.text << "'";
  EXPECT_EQ(ZeroPad(7, 3), "007");
  EXPECT_EQ(ZeroPad(1234, 2), "1234");
  EXPECT_EQ(ZeroPad(5, 30), std::string(19, '0') + "5");  // width at most 20
  EXPECT_EQ(ZeroPad(-5, 3), "0-5");                       // the text is padded as it stands
}

TEST(StringsTest, Padding) {
  // PadRight also cuts to the width, while PadLeft returns longer text whole: "abc" at width 2
  // gives "ab" and "abc".
  EXPECT_EQ(PadRight("abc", ' ', 2), "ab");
  EXPECT_EQ(PadRight("abc", '.', 5), "abc..");
  EXPECT_EQ(PadRight("", '-', 3), "---");
  EXPECT_EQ(PadLeft("abc", ' ', 2), "abc");
  EXPECT_EQ(PadLeft("abc", '0', 5), "00abc");
  EXPECT_EQ(Replicate('=', 4), "====");
  EXPECT_EQ(Replicate('=', 0), "");
}

TEST(StringsTest, CenterText) {
  // An odd blank goes to the right: 7 - 2 leaves 5, split into 2 and 3.
  EXPECT_EQ(CenterText("ab", 7), "  ab   ");
  EXPECT_EQ(CenterText("abc", 7), "  abc  ");
  EXPECT_EQ(CenterText("", 4), "    ");
  EXPECT_EQ(CenterText("abcdef", 4), "abcdef");  // too long: no padding, not cut
  EXPECT_EQ(CenterText("abcde", 4), "abcde");
}

TEST(StringsTest, TrimAndCase) {
  EXPECT_EQ(Trim("  a b  ", ' '), "a b");
  EXPECT_EQ(Trim("xxaxx", 'x'), "a");
  EXPECT_EQ(Trim("    ", ' '), "");
  EXPECT_EQ(TrimLeft("  a  ", ' '), "a  ");
  EXPECT_EQ(TrimRight("  a  ", ' '), "  a");
  EXPECT_EQ(UpperCase("abc\x84z1"), "ABC\x84Z1");
  EXPECT_EQ(LowerCase("ABC\x8EZ1"), "abc\x8Ez1");
}

TEST(StringsTest, ProperCase) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"JOHN MC-DONALD", "John Mc-Donald"},
      {"o'neil", "O'neil"},
      {"j.r. ewing", "J.R. Ewing"},
      {"", ""},
      {"a", "A"},
      {"x1y", "X1Y"},                // after a digit
      {"SMITH@HOME", "Smith@Home"},  // '@' is 0x40
      {"AB[CD", "Ab[cd"},            // '[' is above 0x40
      {"  two  blanks", "  Two  Blanks"},
  };
  // A letter is a capital at the start and after a blank, dash, dot, digit or '@', but not after
  // an apostrophe.
  for (const auto& c : cases) EXPECT_EQ(ProperCase(c.in), c.want) << c.in;
}

TEST(StringsTest, SplitUserName) {
  // The first blank splits the name, so later blanks stay in the last name; each half is then cut
  // to 20 characters.
  SplitName a = SplitUserName("John Mc Donald");
  EXPECT_EQ(a.first, "John");
  EXPECT_EQ(a.last, "Mc Donald");
  SplitName b = SplitUserName("Sysop");
  EXPECT_EQ(b.first, "Sysop");
  EXPECT_EQ(b.last, "");
  SplitName c = SplitUserName(std::string(25, 'a') + " " + std::string(25, 'b'));
  EXPECT_EQ(c.first, std::string(20, 'a'));
  EXPECT_EQ(c.last, std::string(20, 'b'));
}

TEST(StringsTest, LastMessageLine) {
  const struct {
    std::string text, want;
  } cases[] = {
      {"", ""},
      {"\r\n  \n", ""},
      {"one\ntwo\n", "two"},
      {"Sending: A.QWK\rBytes Sent: 100\rBytes Sent: 200   \r\n\n", "Bytes Sent: 200"},
      {"sz: \x1b[1mcaught signal 15", "sz: ?[1mcaught signal 15"},
      {std::string(300, 'x'), std::string(200, 'x')},
  };
  // CR and LF both end a line, blank lines at the end are skipped, ESC becomes '?', and 300
  // characters are cut to 200.
  for (const auto& c : cases) EXPECT_EQ(LastMessageLine(c.text), c.want) << c.text;
}

TEST(DoorPathTextTest, Backslashes) {
  EXPECT_EQ(AddBackslash(" c:\\door "), "C:\\DOOR\\");
  EXPECT_EQ(AddBackslash("C:\\DOOR\\"), "C:\\DOOR\\");
  EXPECT_EQ(AddBackslash(""), "\\");
  EXPECT_EQ(AddBackslash("   "), "\\");
  // Unlike AddBackslash, this keeps the letter case, and it removes both trailing backslashes.
  EXPECT_EQ(StripBackslash(" C:\\DOOR\\\\ "), "C:\\DOOR");
  EXPECT_EQ(StripBackslash("work"), "work");
}

TEST(DoorPathTextTest, ExtractParts) {
  EXPECT_EQ(ExtractFilePath("C:\\DOOR\\FILE.TXT"), "C:\\DOOR\\");
  EXPECT_EQ(ExtractFilePath("FILE.TXT"), "");
  EXPECT_EQ(ExtractFilePath(" C:\\DOOR\\ "), "C:\\DOOR\\");
  EXPECT_EQ(ExtractFileName("C:\\DOOR\\FILE.TXT"), "FILE.TXT");
  EXPECT_EQ(ExtractFileName(" FILE.TXT "), "FILE.TXT");
  EXPECT_EQ(ExtractFileName("C:\\DOOR\\"), "");
}

}  // namespace
}  // namespace plim
