/*
 * Checks the in-memory text screen and the view that turns it into terminal output. Text enters
 * the 80 by 25 grid through PutText, which follows the cursor and the window, or WriteAt, which
 * takes a fixed place. TerminalConsoleView keeps track of what it drew and returns escape
 * sequences for the difference.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/console_renderer.h"

namespace plim {
namespace {

TEST(ConsoleTest, TeletypeInterpretsControlCharacters) {
  Console c;
  c.set_attr(0x1E);
  // The backspace only moves left, so X replaces c; the bell is counted and takes no cell.
  c.PutText("abc\bX\r\nnext\a");
  EXPECT_EQ(c.RowTextTrimmed(1), "abX");
  EXPECT_EQ(c.RowTextTrimmed(2), "next");
  EXPECT_EQ(c.cell(1, 1).attr, 0x1E);
  EXPECT_EQ(c.bell_count(), 1);
  EXPECT_EQ(c.cursor_x(), 5);
  EXPECT_EQ(c.cursor_y(), 2);
}

TEST(ConsoleTest, WrapsAtColumnEightyAndScrollsTheWindowOnly) {
  Console c;
  c.WriteAt(1, 25, 0x1F, "status");
  c.SetWindow(1, 24);
  c.PutText("top\r\n");
  // The cursor starts on row 2, so 22 of these reach row 24 and the last scrolls the window once.
  // The 81st w scrolls it again.
  for (int i = 0; i < 23; ++i) c.PutText("\r\n");
  c.PutText(std::string(81, 'w'));
  // "top" scrolled out, the 81st w wrapped onto a new bottom line, status untouched.
  EXPECT_EQ(c.RowTextTrimmed(1), "");
  EXPECT_EQ(c.RowText(23), std::string(80, 'w'));
  EXPECT_EQ(c.RowTextTrimmed(24), "w");
  EXPECT_EQ(c.RowTextTrimmed(25), "status");
  EXPECT_EQ(c.cursor_y(), 24);
}

TEST(ConsoleTest, ClearWindowAndClearToEol) {
  Console c;
  c.PutText("hello world");
  c.GotoXY(6, 1);
  c.ClearToEol(0x07);
  EXPECT_EQ(c.RowTextTrimmed(1), "hello");
  c.set_attr(0x17);
  c.ClearWindow();
  EXPECT_EQ(c.cell(40, 10).attr, 0x17);
  EXPECT_EQ(c.cursor_x(), 1);
}

TEST(ConsoleTest, DumpHoldsTextAndAttributes) {
  Console c;
  c.WriteAt(1, 1, 0x4F, "A");
  const std::string dump = c.Dump();
  EXPECT_EQ(dump.substr(0, 1), "A");
  // 80 characters and one separator come first, then two hex digits per cell: 4F, and 07 for the
  // untouched neighbour.
  EXPECT_EQ(dump.substr(81, 4), "4F07");
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
}

TEST(ConsoleRendererTest, CodePage437ToUtf8) {
  EXPECT_EQ(Cp437ToUtf8('A'), "A");
  EXPECT_EQ(Cp437ToUtf8(0xB0), "\u2591");
  EXPECT_EQ(Cp437ToUtf8(0xC4), "\u2500");
  EXPECT_EQ(Cp437ToUtf8(0xDB), "\u2588");
  EXPECT_EQ(Cp437ToUtf8(0xE1), "\u00DF");
  EXPECT_EQ(Cp437ToUtf8(0xFE), "\u25A0");
  EXPECT_EQ(Cp437ToUtf8(0xFF), "\u00A0");
  EXPECT_EQ(Cp437ToUtf8(0x01), "\u263A");
  EXPECT_EQ(Cp437ToUtf8(0x80), "\u00C7");
}

TEST(ConsoleRendererTest, RedrawsOnlyChangedCells) {
  Console c;
  TerminalConsoleView view(-1, false);
  const std::string first = view.Render(c);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  c.WriteAt(10, 3, 0x1F, "\xDB");
  const std::string second = view.Render(c);
  // Column 10, row 3 becomes 3;10. Attribute 0x1F is bright white (1;37) on blue (44); then cursor
  // and colour return to 1;1 and 0x07.
  EXPECT_EQ(second, "\x1b[3;10H\x1b[0;1;37;44m\u2588\x1b[1;1H\x1b[0;37;40m");
  const std::string third = view.Render(c);
  EXPECT_EQ(third, "\x1b[1;1H\x1b[0;37;40m");  // nothing changed: only the cursor
}

}  // namespace
}  // namespace plim
