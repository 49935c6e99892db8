// The in-memory line reader gives exactly what the shared GetString algorithm gives over
// GetChar: the same lines, wrap flags, text positions and end of text, on random texts
// full of the bytes that matter (CR, LF, NUL, soft CR, spaces, kludge bytes).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "msgbase/message_base.h"

namespace plim {
namespace {

class CharSource {
 public:
  explicit CharSource(const std::string& t) : t_(t) {}
  std::uint32_t Pos() { return pos_; }
  void SetPos(std::uint32_t p) { pos_ = p; }
  unsigned char Next() {
    if (pos_ >= t_.size() || t_[pos_] == 0) {
      end_ = true;
      return 0;
    }
    return static_cast<unsigned char>(t_[pos_++]);
  }
  bool AtEnd() { return end_; }

 private:
  const std::string& t_;
  std::uint32_t pos_ = 0;
  bool end_ = false;
};

TEST(MessageBaseLineReaderTest, BufferReaderMatchesCharReader) {
  std::mt19937 rng(12345);
  const std::string alphabet = std::string("aaaaabbbbxyz      \r\r\n\x8D\x01\x09", 25) + std::string(1, '\0');
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    std::size_t n = rng() % 200;
    for (std::size_t i = 0; i < n; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
    if (rng() % 3 == 0) {
      text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());  // no early end
    }
    if (rng() % 2 == 0) {
      // Plain text, as most messages are: the lines come whole from the fast path.
      for (char dropped : {'\n', '\x8d'})
        text.erase(std::remove(text.begin(), text.end(), dropped), text.end());
    }
    std::uint16_t max_len = static_cast<std::uint16_t>(1 + rng() % (rng() % 4 == 0 ? 300 : 12));
    SCOPED_TRACE("round " + std::to_string(round) + " max_len " + std::to_string(max_len));

    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    // The reader told where the first dropped byte is, and told nothing.
    for (std::size_t clean_end : {FirstDroppedByte(data, text.size()), std::size_t{0}}) {
      CharSource chars(text);
      bool wrap_a = false;
      std::uint32_t pos = 0;
      bool end = false;
      bool wrap_b = false;
      for (int line = 0; line < 400; ++line) {
        std::string a = ReadWrappedLine(chars, max_len, wrap_a);
        std::string b = ReadWrappedLineFromBuffer(data, text.size(), pos, end, max_len, wrap_b, clean_end);
        ASSERT_EQ(a, b) << "line " << line;
        ASSERT_EQ(wrap_a, wrap_b) << "line " << line;
        ASSERT_EQ(chars.Pos(), pos) << "line " << line;
        ASSERT_EQ(chars.AtEnd(), end) << "line " << line;
        if (end) break;
      }
      EXPECT_TRUE(end);
    }
  }
}

}  // namespace
}  // namespace plim
