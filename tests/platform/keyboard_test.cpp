/*
 * Checks that terminal input is turned into the keys a PC program expects, where an extended key
 * is a zero byte followed by a scan code. A table drives the decoder alone, a queued keyboard
 * shows the order in which keys are read back, and a pseudo-terminal runs the whole path from raw
 * bytes to ReadKey.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

namespace plim {
namespace {

struct KeyCase {
  std::string input;
  std::string keys;
};

class KeySequenceTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySequenceTest, DecodesToPcKeys) {
  KeySequenceDecoder d;
  std::string out;
  for (char c : GetParam().input) d.Feed(static_cast<std::uint8_t>(c), out);
  // A lone ESC may be the start of a sequence, so the end of input has to be signalled before it
  // can come out as a key.
  d.Flush(out);
  EXPECT_EQ(out, GetParam().keys);
}

std::string Ext(std::uint8_t scan_code) {
  // The zero is built by count, since a string made from the literal "\0" would be empty.
  return std::string(1, '\0') + static_cast<char>(scan_code);
}

// In "\x1b[1;3P" the modifier 3 means Alt, so F1 moves from 0x3B to 0x68. A complete but unknown
// sequence such as "\x1b[99~" vanishes and leaves the "z", while the unfinished one in the last
// row comes out byte for byte.
INSTANTIATE_TEST_SUITE_P(Table, KeySequenceTest,
                         ::testing::Values(KeyCase{"abc\r", "abc\r"}, KeyCase{"\x7f", "\b"},
                                           KeyCase{"\x1b[A", Ext(0x48)}, KeyCase{"\x1b[B", Ext(0x50)},
                                           KeyCase{"\x1b[C", Ext(0x4D)}, KeyCase{"\x1b[D", Ext(0x4B)},
                                           KeyCase{"\x1b[H", Ext(0x47)}, KeyCase{"\x1b[F", Ext(0x4F)},
                                           KeyCase{"\x1bOH", Ext(0x47)}, KeyCase{"\x1b[4~", Ext(0x4F)},
                                           KeyCase{"\x1b[2~", Ext(0x52)}, KeyCase{"\x1b[3~", Ext(0x53)},
                                           KeyCase{"\x1bOP", Ext(0x3B)}, KeyCase{"\x1bOS", Ext(0x3E)},
                                           KeyCase{"\x1b[15~", Ext(0x3F)}, KeyCase{"\x1b[21~", Ext(0x44)},
                                           KeyCase{"\x1b[[A", Ext(0x3B)}, KeyCase{"\x1b[1;3P", Ext(0x68)},
                                           KeyCase{"\x1b[21;3~", Ext(0x71)}, KeyCase{"\x1b", "\x1b"},
                                           KeyCase{"\x1bx", "\x1bx"}, KeyCase{"\x1b[99~z", "z"},
                                           KeyCase{"\x1b[1;2;3;4;5;6;7", "\x1b[1;2;3;4;5;6;7"}));

TEST(QueuedKeyboardTest, ExtendedKeysComeAsZeroThenScanCode) {
  QueuedKeyboard k;
  k.TypeExtended(0x3B);
  k.Type("a");
  EXPECT_EQ(k.ReadKey(), 0);
  EXPECT_EQ(k.ReadKey(), 0x3B);
  EXPECT_EQ(k.ReadKey(), 'a');
  EXPECT_FALSE(k.KeyPressed());
}

}  // namespace
}  // namespace plim

// The terminal keyboard on a real PTY: raw mode, escape sequences decoded.
#include <fcntl.h>
#include <unistd.h>

namespace plim {
namespace {

TEST(TerminalKeyboardTest, ReadsKeysFromAPty) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // ptsname may return a static buffer, so the name is copied at once.
  const std::string slave = ptsname(master);
  auto keyboard = MakeTerminalKeyboardForPath(slave);
  ASSERT_NE(keyboard, nullptr);
  EXPECT_FALSE(keyboard->KeyPressed());
  ASSERT_EQ(write(master, "a\x1b[A\x1bOP\r", 9), 9);
  std::string got;
  // Bytes reach the slave side asynchronously: read until the CR arrives.
  while (got.empty() || got.back() != '\r') {
    if (keyboard->KeyPressed())
      got.push_back(static_cast<char>(keyboard->ReadKey()));
    else
      usleep(1000);
  }
  // Six bytes: "a", two for the up arrow, two for F1 and the CR. The length is given because of
  // the zeros inside.
  EXPECT_EQ(got, std::string("a\0\x48\0\x3B\r", 6));
  // The keyboard is destroyed while the master is still open, so its terminal still exists at that
  // point.
  keyboard.reset();
  close(master);
  EXPECT_EQ(MakeTerminalKeyboardForPath("/dev/null"), nullptr);  // not a terminal
}

}  // namespace
}  // namespace plim
