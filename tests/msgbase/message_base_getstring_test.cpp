// The shared line reading of MessageBase (GetString, GetNoKludgeString) and
// GetLastExistingNum, on a minimal base that only supplies a text and message numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/message_base.h"

namespace plim {
namespace {

// Feeds the shared line reading from a string. A NUL ends the text just as the end of the string
// does, and the end is reported only after a read has run into it, not when the last character is
// handed out.
class TextOnlyBase : public MessageBase {
 public:
  explicit TextOnlyBase(std::string text) : text_(std::move(text)) {}
  char GetChar() override {
    if (pos_ >= text_.size() || text_[pos_] == 0) {
      end_ = true;
      return 0;
    }
    return text_[pos_++];
  }
  std::uint32_t GetTextPos() override { return pos_; }
  // Moving the position does not clear end_.
  void SetTextPos(std::uint32_t p) override { pos_ = p; }
  bool EndOfText() override { return end_; }

 private:
  std::string text_;
  std::uint32_t pos_ = 0;
  bool end_ = false;
};

struct Line {
  std::string text;
  bool wrapped;
};

// Reads line by line until the end is reported. The limit of 100 lines keeps a reader that never
// reports the end from looping forever.
std::vector<Line> ReadAll(MessageBase& b, std::uint16_t max_len) {
  std::vector<Line> out;
  for (int guard = 0; guard < 100 && !b.EndOfText(); ++guard) {
    std::string s = b.GetString(max_len);
    out.push_back({s, b.WasWrap()});
  }
  return out;
}

TEST(MessageBaseGetStringTest, WrapsAtLastSpaceAndKeepsIt) {
  TextOnlyBase b("abc def ghij\r");
  // Ten characters would be "abc def gh"; the line is cut after its last space instead, which
  // leaves eight, and "ghij" moves to the next line.
  EXPECT_EQ(b.GetString(10), "abc def ");
  EXPECT_TRUE(b.WasWrap());
  EXPECT_EQ(b.GetString(10), "ghij");
  EXPECT_FALSE(b.WasWrap());
}

TEST(MessageBaseGetStringTest, DropsOnlyOneLeadingSpaceAfterWrappedLine) {
  // The ten letters fill the line exactly, so the wrap falls just before the space.
  TextOnlyBase one("abcdefghij klm\r");
  EXPECT_EQ(one.GetString(10), "abcdefghij");
  EXPECT_EQ(one.GetString(10), "klm");  // the one space after the wrap is dropped

  TextOnlyBase two("abcdefghij  klm\r");
  EXPECT_EQ(two.GetString(10), "abcdefghij");
  EXPECT_EQ(two.GetString(10), " klm");  // a second one stays
}

TEST(MessageBaseGetStringTest, LongWordIsCutAtMaxLenAndContinues) {
  TextOnlyBase b("abcdefghijklmnop\r");
  EXPECT_EQ(b.GetString(10), "abcdefghij");
  EXPECT_TRUE(b.WasWrap());
  EXPECT_EQ(b.GetString(10), "klmnop");
  EXPECT_FALSE(b.WasWrap());
}

TEST(MessageBaseGetStringTest, DropsLfNulAndSoftCr) {
  // The literal is split after \x8D because the letter c would otherwise be read as another hex
  // digit.
  TextOnlyBase b(
      std::string("a\nb\x8D"
                  "c\r\nd",
                  8));
  auto lines = ReadAll(b, 70);
  // Only the CR ends a line here; the LF after it is dropped from the start of the second line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "abc");
  EXPECT_EQ(lines[1].text, "d");
  for (const auto& l : lines) {
    EXPECT_EQ(l.text.find_first_of(std::string("\n\x8D\0", 3)), std::string::npos);
  }
}

// The end is not known until a read has been tried, so even an empty text gives one empty line.
// Reading on after the end is harmless.
TEST(MessageBaseGetStringTest, EmptyTextGivesEmptyLineThenEnd) {
  TextOnlyBase b("");
  EXPECT_EQ(b.GetString(10), "");
  EXPECT_TRUE(b.EndOfText());
  EXPECT_EQ(b.GetString(10), "");
}

TEST(MessageBaseGetStringTest, TextEndsWithoutCr) {
  // The explicit length keeps the bytes behind the NUL in the string; they must not show up in a
  // line.
  TextOnlyBase b(std::string("one\rtwo\0junk", 12));
  EXPECT_EQ(b.GetString(70), "one");
  EXPECT_EQ(b.GetString(70), "two");
  EXPECT_TRUE(b.EndOfText());
  EXPECT_TRUE(b.WasWrap());  // ended by the end of the text, not by a CR
}

// Two kludge lines in a row are passed over within a single call.
TEST(MessageBaseGetStringTest, NoKludgeStringSkipsKludgeLines) {
  TextOnlyBase b("\x01MSGID: 1:2/3 1\r\x01PID: x\rHello\r");
  EXPECT_EQ(b.GetNoKludgeString(70), "Hello");
}

// Keeps ascending message numbers and a position among them; SeekFirst stops at the first number
// not below n.
class NumberedBase : public MessageBase {
 public:
  explicit NumberedBase(std::vector<std::uint32_t> nums) : nums_(std::move(nums)) {}
  // Deliberately two above the last number, so the highest number is not itself a message.
  std::uint32_t GetHighMsgNum() override { return nums_.empty() ? 0 : nums_.back() + 2; }
  void SeekFirst(std::uint32_t n) override {
    pos_ = 0;
    while (pos_ < nums_.size() && nums_[pos_] < n) ++pos_;
  }
  // Stepping back from the first message leaves the range, so SeekFound turns false.
  void SeekPrior() override { pos_ = pos_ == 0 ? nums_.size() + 5 : pos_ - 1; }
  bool SeekFound() override { return pos_ < nums_.size(); }
  std::uint32_t GetMsgNum() override { return SeekFound() ? nums_[pos_] : 0; }

 private:
  std::vector<std::uint32_t> nums_;
  std::size_t pos_ = 0;
};

TEST(MessageBaseTest, LastExistingNumIsHighestExisting) {
  NumberedBase empty({});
  EXPECT_EQ(empty.GetLastExistingNum(), 0u);
  // GetHighMsgNum gives 11 here, where no message exists, and 9 must be found.
  NumberedBase some({2, 5, 9});
  EXPECT_EQ(some.GetLastExistingNum(), 9u);
}

}  // namespace
}  // namespace plim
