/*
 * Checks the line editor behind the DoorIo prompts: the text it returns, and the exact bytes it
 * echoes to the caller. Keys are queued before a prompt is called, because the call returns only
 * at Enter or when the door ends. Table cases feed remote keys, where cursor keys are escape
 * sequences; several echo tests use the local keyboard, where they are scan codes. The field
 * prompts at the end draw a bracketed field first and leave their fill character set for later
 * prompts.
 */
#include <gtest/gtest.h>

#include "door_io_rig.h"

namespace plim::test {
namespace {

struct EditCase {
  const char* name;
  int kind;  // 0 proper, 1 normal, 2 capital, 3 number, 4 hidden
  int maxlen;
  std::string initial;
  std::string typed;  // remote keys, ending with CR
  std::string result;
};

// Maps the kind of an EditCase to its prompt; anything other than 0 to 3 is the hidden one.
std::string RunPrompt(DoorIo& io, int kind, int maxlen, const std::string& initial) {
  switch (kind) {
    case 0:
      return io.PromptProper(maxlen, initial);
    case 1:
      return io.PromptNormal(maxlen, initial);
    case 2:
      return io.PromptCapital(maxlen, initial);
    case 3:
      return io.PromptNumber(maxlen, initial);
    default:
      return io.PromptHidden(maxlen, initial);
  }
}

class EditLineTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditLineTest, ReturnsTheEditedText) {
  const EditCase& c = GetParam();
  IoRig rig;
  rig.conn.Type(c.typed);
  EXPECT_EQ(RunPrompt(*rig.io, c.kind, c.maxlen, c.initial), c.result);
  // The prompt must have read everything typed, so a case that returns too early fails even when
  // its text is right.
  EXPECT_EQ(rig.conn.unread(), 0u);
}

// The remote cursor keys as the editor receives them; note that End is ESC [ K here.
const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[K";

// In NumberStillEdits, 123 loses its 3, gains a 4, and the 9 goes in left of that 4: 1294. An
// escape that starts no known sequence swallows the two keys after it, so in
// LoneEscapeTakesTwoKeys both carriage returns vanish and the b is still typed. The strings
// holding control bytes or NUL are built with an explicit length, which must be corrected whenever
// their text changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditLineTest,
    ::testing::Values(EditCase{"Typed", 1, 20, "", "ab\r", "ab"},
                      EditCase{"EnterKeepsInitial", 1, 20, "init", "\r", "init"},
                      EditCase{"ProperCase", 0, 40, "", "o'neil smith\r", "O'neil Smith"},
                      EditCase{"Capital", 2, 10, "", "abc1\r", "ABC1"},
                      EditCase{"NumberIgnoresLetters", 3, 10, "", "a-1x2\r", "-12"},
                      EditCase{"NumberStillEdits", 3, 10, "", "123\b4" + kLeft + "9\r", "1294"},
                      EditCase{"Hidden", 4, 10, "", "secret\r", "secret"},
                      EditCase{"FullLineDropsTheKey", 1, 3, "", "abcd\r", "abc"},
                      EditCase{"BackspaceAtEnd", 1, 10, "", "abc\b\bx\r", "ax"},
                      EditCase{"BackspaceInside", 1, 10, "", "abcd" + kLeft + kLeft + "\b\r", "acd"},
                      EditCase{"BackspaceAtStartDoesNothing", 1, 10, "ab", kHome + "\b\r", "ab"},
                      EditCase{"InsertInside", 1, 10, "", "ac" + kLeft + "b\r", "abc"},
                      EditCase{"InsertWhenFullRings", 1, 3, "", "abc" + kLeft + "Z\r", "abc"},
                      EditCase{"HomeEndMoves", 1, 10, "", "bc" + kHome + "a" + kEnd + "d\r", "abcd"},
                      EditCase{"DeleteKey", 1, 10, "", "abc" + kHome + "\x7f\r", "bc"},
                      EditCase{"RightStopsAtEnd", 1, 10, "", "ab" + kRight + kRight + "c\r", "abc"},
                      EditCase{"UnknownEscapeSequenceConsumed", 1, 10, "", "a\x1bxyb\r", "ab"},
                      EditCase{"LoneEscapeTakesTwoKeys", 1, 10, "", "a\x1b\r\rb\r", "ab"},
                      EditCase{"AvatarCursorKeyIgnored", 1, 10, "", std::string("ab\x16\x05", 4) + "c\r",
                               "abc"},
                      EditCase{"RemoteNulIgnored", 1, 10, "", std::string("a\0\0b\r", 5), "ab"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(EditLineEchoTest, BellWhenTheLineIsFull) {
  IoRig rig;
  rig.conn.Type("abcd\r");
  rig.io->PromptNormal(3, "");
  // The fourth key is answered by a bell in place of its echo, and Enter adds the line end.
  EXPECT_EQ(rig.conn.TakeOutput(), "abc\a\r\n");
}

TEST(EditLineEchoTest, HiddenShowsSquares) {
  IoRig rig;
  rig.conn.Type("pw\r");
  EXPECT_EQ(rig.io->PromptHidden(10, ""), "pw");
  EXPECT_EQ(rig.conn.TakeOutput(), "\xFE\xFE\r\n");
}

TEST(EditLineEchoTest, BackspaceInsideRedrawsTheRest) {
  IoRig rig;
  rig.conn.Type("abcd" + kLeft + kLeft + "\b\r");
  rig.io->PromptNormal(10, "");
  // "abcd", two lefts, then: cursor left 1, "cd" + fill, back over "cd" + fill.
  EXPECT_EQ(rig.conn.TakeOutput(), "abcd\x1b[D\x1b[D\x1b[Dcd \x1b[3D\r\n");
  EXPECT_EQ(rig.console.RowTextTrimmed(1), "acd");
}

TEST(EditLineEchoTest, AsciiShowsInitialAndBacksUpWithBs) {
  IoRig rig(true, Emulation::kAscii);
  rig.conn.Type("\b\r");
  EXPECT_EQ(rig.io->PromptNormal(10, "ab"), "a");
  // Plain ASCII has no cursor sequences, so the erase is backspace, blank, backspace.
  EXPECT_EQ(rig.conn.TakeOutput(), "ab\b \b\r\n");
}

TEST(EditLineEchoTest, InsertKeyTogglesOverwrite) {
  IoRig rig;
  rig.keyboard.Type("abc");
  rig.keyboard.TypeExtended(scan::kHome);
  // The editor starts in insert mode, so this first press switches to overwriting, and X replaces
  // the a under the cursor instead of pushing it right.
  rig.keyboard.TypeExtended(scan::kInsert);
  rig.keyboard.Type("X\r");
  EXPECT_EQ(rig.io->PromptNormal(10, ""), "Xbc");
}

TEST(EditLineEchoTest, OverwriteInsideAFullLineReplaces) {
  IoRig rig;
  rig.keyboard.Type("abc");
  rig.keyboard.TypeExtended(scan::kLeft);
  rig.keyboard.TypeExtended(scan::kInsert);
  // The cursor stands on c, so Z replaces it although the line is full; that puts the cursor at
  // the end, where Q has no character to replace.
  rig.keyboard.Type("Z");
  rig.keyboard.Type("Q\r");  // at the end of a full line: bell
  EXPECT_EQ(rig.io->PromptNormal(3, ""), "abZ");
  EXPECT_EQ(rig.conn.TakeOutput().back(), '\n');
  EXPECT_EQ(rig.console.bell_count(), 1);
}

TEST(EditLineEchoTest, LocalArrowKeysUseTheScanCode) {
  IoRig rig;
  rig.keyboard.Type("ac");
  rig.keyboard.TypeExtended(scan::kLeft);
  rig.keyboard.Type("b\r");
  EXPECT_EQ(rig.io->PromptNormal(10, ""), "abc");
}

// Feeds bytes of every value. As 37 is odd, i * 37 + 11 runs through all 256 values, and 13 is
// swapped for x so that no Enter ends the prompt early.
TEST(EditLineEchoTest, GarbageStreamNeverOverrunsTheLine) {
  IoRig rig;
  std::string garbage;
  for (int i = 0; i < 4000; ++i)
    garbage.push_back(static_cast<char>((i * 37 + 11) % 256 == 13 ? 'x' : (i * 37 + 11) % 256));
  garbage += std::string(300, '\xFF');
  rig.conn.Type(garbage);
  // Escapes swallow the keys after them, so one carriage return may be lost; a second follows, and
  // if both are eaten the falling carrier ends the wait with code 3.
  rig.conn.Type("\x1b\x1b\x1b\r");
  rig.conn.Type("\r");
  rig.conn.drop_when_drained = true;
  std::string line;
  // A result of -1 means the prompt returned normally, so the length of its line can be checked.
  const int code = ExitCodeOf([&] { line = rig.io->PromptNormal(20, ""); });
  if (code == -1)
    EXPECT_LE(line.size(), 20u);
  else
    EXPECT_EQ(code, 3);
}

TEST(FieldPromptTest, DrawsTheFieldAndSetsTheFillChar) {
  IoRig rig;
  rig.io->GotoXY(5, 3);
  rig.conn.TakeOutput();
  rig.conn.Type("\r");
  // The field shows AB, but Enter without an edit returns the initial text as it was passed, in
  // lower case.
  EXPECT_EQ(rig.io->FieldPromptCapital(6, "ab"), "ab");
  EXPECT_EQ(rig.console.RowText(3).substr(4, 8), "[AB____]");
  EXPECT_EQ(rig.console.cell(5, 3).attr, 0x1E);
  EXPECT_EQ(rig.console.cell(6, 3).attr, 0x1F);
  EXPECT_EQ(rig.io->fill_char(), '_');
  // The bracket is in column 5 and AB in 6 and 7, so after drawing the cursor goes back to column
  // 8, right behind the text.
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[1;33;44m[\x1b[37mAB____\x1b[33m]\x1b[3;8H\x1b[37m\r\n\x1b[0m");
}

TEST(FieldPromptTest, HiddenFieldShowsOnlyBlanksAndLaterEraseUsesUnderscore) {
  IoRig rig;
  rig.conn.Type("\r");
  rig.io->FieldPromptHidden(4, "pw");
  // The initial text is not shown, not even as squares, so its length stays hidden as well.
  EXPECT_EQ(rig.console.RowText(1).substr(0, 6), "[____]");
  rig.conn.TakeOutput();
  rig.conn.Type("x\b\r");
  rig.io->PromptNormal(5, "");
  // The erased x is overwritten with the underscore left by the field prompt, not with a blank.
  EXPECT_EQ(rig.conn.TakeOutput(), "x\b_\x1b[D\r\n");
}

}  // namespace
}  // namespace plim::test
