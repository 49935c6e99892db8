/*
 * Checks what each output call sends to the caller and what it does to the local screen, which can
 * differ. The pure colour function is tested first with a table; the remaining tests drive the I/O
 * object and compare the fake connection's bytes with the console's cells, cursor and attribute.
 * Output collects in the connection until TakeOutput empties it, so tests drain it before the call
 * they measure. The I/O object remembers the last attribute sent, so the expected colour sequence
 * depends on the calls before it.
 */
#include <gtest/gtest.h>

#include "door_io_rig.h"

namespace plim::test {
namespace {

// Attributes are PC text bytes: the low three bits are the foreground, 0x08 is bright, 0x70 the
// background and 0x80 blink. The fields run from last to current, while ColorCodeFor takes the
// current attribute first.
struct ColorCase {
  Emulation emulation;
  std::uint8_t last;
  std::uint8_t cur;
  std::string expected;
};

class ColorCodeTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorCodeTest, BuildsTheSequenceFromLastToCurrent) {
  const ColorCase& c = GetParam();
  EXPECT_EQ(ColorCodeFor(c.emulation, c.cur, c.last), c.expected);
}

// ANSI sequences carry just the differences: 0x07 to 0x1F adds bright and a blue background, so
// "1;44", and white is not repeated. Bright or blink cannot be dropped alone here, so losing
// either starts with 0, and what the reset wiped is sent again: 0x8F to 0x0F gives "0;1". PC and
// ANSI number colours differently, so PC red 4 becomes 31 and blue 1 becomes 34 or 44. AVATAR
// sends the attribute without its blink bit, then a separate blink command: 0x9F becomes 0x1F
// followed by 0x16 0x02.
INSTANTIATE_TEST_SUITE_P(
    Examples, ColorCodeTest,
    ::testing::Values(ColorCase{Emulation::kAnsi, 0x07, 0x1F, "\x1b[1;44m"},
                      ColorCase{Emulation::kAnsi, 0x0F, 0x07, "\x1b[0m"},
                      ColorCase{Emulation::kAnsi, 0x0E, 0x02, "\x1b[0;32m"},
                      ColorCase{Emulation::kAnsi, 0x07, 0x0C, "\x1b[1;31m"},
                      ColorCase{Emulation::kAnsi, 0x0F, 0x04, "\x1b[0;31m"},
                      ColorCase{Emulation::kAnsi, 0x07, 0x87, "\x1b[5;40m"},
                      ColorCase{Emulation::kAnsi, 0x87, 0x07, "\x1b[0m"},
                      ColorCase{Emulation::kAnsi, 0x8F, 0x0F, "\x1b[0;1m"},
                      ColorCase{Emulation::kAnsi, 0x1F, 0x1F, ""},
                      ColorCase{Emulation::kRip, 0x07, 0x0C, "\x1b[1;31m"},
                      ColorCase{Emulation::kMax, 0x07, 0x02, "\x1b[32m"},
                      ColorCase{Emulation::kAvatar, 0x07, 0x1F, std::string("\x16\x01\x1f", 3)},
                      ColorCase{Emulation::kAvatar, 0x07, 0x9F, std::string("\x16\x01\x1f\x16\x02", 5)},
                      ColorCase{Emulation::kAscii, 0x07, 0x1F, ""}));

TEST(OutputTest, SetColorSendsOnlyChanges) {
  IoRig rig;
  rig.conn.TakeOutput();
  rig.io->SetColor(15, 1);
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[1;44m");
  EXPECT_EQ(rig.console.attr(), 0x1F);
  rig.io->SetColor(15, 1);
  EXPECT_EQ(rig.conn.TakeOutput(), "");
  // Going from 0x1F to 0x07 drops bright, and the bare reset already gives grey on black, so no
  // colour numbers follow.
  rig.io->SetColor(7, 0);
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[0m");
}

TEST(OutputTest, SetColorBlinkBitsFromForegroundAndBackground) {
  IoRig rig;
  rig.io->SetColor(16 + 2, 0);  // a foreground of 16 or more carries blink
  EXPECT_EQ(rig.console.attr(), 0x82);
  rig.io->SetColor(128 + 2, 0);
  EXPECT_EQ(rig.console.attr(), 0x82);
  rig.io->SetColor(2, 0);
  EXPECT_EQ(rig.console.attr(), 0x02);
  // Background 9 is 1 plus the blink bit: 0x80 + 0x10 + 2 = 0x92.
  rig.io->SetColor(2, 9);  // background 8+ sets blink
  EXPECT_EQ(rig.console.attr(), 0x92);
}

TEST(OutputTest, TextGoesToBothSidesInOneWrite) {
  IoRig rig;
  rig.conn.TakeOutput();
  const int sends = rig.conn.send_calls;
  rig.io->OutLine("Hello");
  EXPECT_EQ(rig.conn.TakeOutput(), "Hello\r\n");
  // Text and line end must be joined before sending; two sends would deliver the same bytes but
  // fail here.
  EXPECT_EQ(rig.conn.send_calls, sends + 1);
  EXPECT_EQ(rig.console.RowTextTrimmed(1), "Hello");
  EXPECT_EQ(rig.console.cursor_y(), 2);
}

TEST(OutputTest, AnsiScreenControl) {
  IoRig rig;
  rig.io->OutText("abc");
  rig.conn.TakeOutput();
  rig.io->ClearScreen();
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[2J");
  EXPECT_EQ(rig.console.RowTextTrimmed(1), "");
  // Arguments are column then row, but the ANSI sequence puts the row first.
  rig.io->GotoXY(12, 7);
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[7;12H");
  EXPECT_EQ(rig.console.cursor_x(), 12);
  EXPECT_EQ(rig.console.cursor_y(), 7);
  rig.io->ClearToEol();
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[K");
  // A count of 1 is left out of the sequence. Starting from row 7, up 1 and down 3 end on row 9;
  // right 2 takes column 12 to 14.
  rig.io->CursorUp(1);
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[A");
  rig.io->CursorDown(3);
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[3B");
  rig.io->CursorRight(2);
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[2C");
  EXPECT_EQ(rig.console.cursor_x(), 14);
  EXPECT_EQ(rig.console.cursor_y(), 9);
}

TEST(OutputTest, CursorMovesAtTheScreenEdges) {
  IoRig rig;
  rig.io->GotoXY(10, 1);
  rig.conn.TakeOutput();
  // Whether a move is sent depends on the local cursor: at column 10 there is room to the left, so
  // the shortened move goes out, and the local cursor stops at column 1.
  rig.io->CursorLeft(200);  // cut to 80
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[80D");
  EXPECT_EQ(rig.console.cursor_x(), 1);
  rig.io->CursorLeft(1);  // column 1: nothing
  rig.io->CursorUp(1);    // row 1: nothing
  EXPECT_EQ(rig.conn.TakeOutput(), "");
  rig.io->GotoXY(80, 25);
  rig.conn.TakeOutput();
  rig.io->CursorRight(1);  // column 80: nothing
  rig.io->CursorDown(1);   // row 25: nothing
  EXPECT_EQ(rig.conn.TakeOutput(), "");
  rig.io->GotoXY(78, 3);
  rig.conn.TakeOutput();
  rig.io->CursorRight(5);  // sent, local stops at 80
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[5C");
  EXPECT_EQ(rig.console.cursor_x(), 80);
  rig.io->CursorUp(5);  // sent; the local move would leave the window: none
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[5A");
  EXPECT_EQ(rig.console.cursor_y(), 3);
}

TEST(OutputTest, AsciiSendsOnlyFormFeedAndNoMoves) {
  IoRig rig(true, Emulation::kAscii);
  rig.io->OutText("xy");
  rig.conn.TakeOutput();
  rig.io->ClearScreen();
  EXPECT_EQ(rig.conn.TakeOutput(), "\x0c");
  rig.io->GotoXY(5, 5);
  rig.io->ClearToEol();
  rig.io->CursorDown(2);
  rig.io->CursorRight(2);
  rig.io->SetColor(14, 1);
  // Positioning is skipped on the local side as well, so the cursor stays at 1,1. The colour is
  // still recorded as 1 * 16 + 14 = 0x1E although no bytes went out.
  EXPECT_EQ(rig.conn.TakeOutput(), "");
  EXPECT_EQ(rig.console.cursor_x(), 1);
  EXPECT_EQ(rig.console.cursor_y(), 1);
  EXPECT_EQ(rig.io->last_remote_attr(), 0x1E);
}

TEST(OutputTest, AvatarGetsAnsiMovesAndAvatarColours) {
  IoRig rig(true, Emulation::kAvatar);
  rig.conn.TakeOutput();
  rig.io->ClearScreen();
  rig.io->GotoXY(3, 4);
  rig.io->SetColor(15, 1);
  EXPECT_EQ(rig.conn.TakeOutput(), std::string("\x1b[2J\x1b[4;3H\x16\x01\x1f", 13));
}

TEST(OutputTest, LostCarrierKeepsTheLocalScreen) {
  IoRig rig;
  rig.conn.carrier = false;
  // The failed send is where the loss is noticed: it clears the online flag and must not stop the
  // local write.
  rig.io->OutLine("still here");
  EXPECT_EQ(rig.conn.output, "");
  EXPECT_FALSE(rig.user.online);
  EXPECT_EQ(rig.console.RowTextTrimmed(1), "still here");
}

TEST(OutputTest, LocalSessionSendsNothingAndClearsOnline) {
  IoRig rig(false);
  rig.io->SetColor(12, 0);
  rig.io->OutText("local");
  EXPECT_EQ(rig.conn.send_calls, 0);
  EXPECT_FALSE(rig.user.online);
  EXPECT_EQ(rig.console.RowTextTrimmed(1), "local");
}

TEST(OutputTest, HorizontalRuleAndCaseColours) {
  IoRig rig;
  rig.conn.TakeOutput();
  rig.io->HorizontalRule(1, 0, 3);
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[34m\xC4\xC4\xC4\r\n");
  // The rule left the colour at 0x01, so the capital needs bright and white, "1;37". The
  // lower-case letter and the digit stay bright and change just the foreground. The rule's line
  // end moved the text to row 2, where the cells are read.
  rig.io->WriteCaseColoured("Ab1", false);
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[1;37mA\x1b[36mb\x1b[34m1");
  EXPECT_EQ(rig.console.cell(1, 2).attr, 0x0F);
  EXPECT_EQ(rig.console.cell(2, 2).attr, 0x0B);
  EXPECT_EQ(rig.console.cell(3, 2).attr, 0x09);
}

TEST(OutputTest, RipReset) {
  IoRig rig(true, Emulation::kRip);
  rig.io->SetColor(14, 0);
  rig.conn.TakeOutput();
  rig.io->RipResetScreen();
  // From 0x0E the colour first goes to black on black, which needs a reset because bright is
  // dropped. The RIP command line follows on a line of its own, then the normal colour is restored
  // before the screen is cleared.
  EXPECT_EQ(rig.conn.TakeOutput(), "\x1b[0;30m\r\n!|1K|*|#|#|#\r\n\x1b[0m\x1b[2J");
}

TEST(OutputTest, WriteLocalAtIgnoresTheWindowAndSendsNothing) {
  IoRig rig;
  rig.io->DrawStatusLine();
  rig.conn.TakeOutput();
  rig.io->WriteLocalAt(70, 25, 0x4F, "ABCDEFGHIJKLMN");
  EXPECT_EQ(rig.conn.TakeOutput(), "");
  // Columns 70 to 80 hold 11 characters, so the last three of the 14 are cut and do not wrap. The
  // substring offset is 69 because the row text counts from 0.
  EXPECT_EQ(rig.console.RowText(25).substr(69), "ABCDEFGHIJK");
  EXPECT_EQ(rig.console.cell(70, 25).attr, 0x4F);
}

}  // namespace
}  // namespace plim::test
