/*
 * Keeps the sysop's screen as a grid of cells with a cursor. Teletype text goes through PutChar,
 * which stores a cell or acts on a control code, then through LineFeed to ScrollUp when the
 * window's bottom row is passed. WriteAt and the clearing methods change cells directly. Changes
 * reach the view at Flush; only the bell goes there at once.
 */
#include "platform/console.h"

#include <algorithm>

namespace plim {

void Console::PutChar(std::uint8_t ch) {
  switch (ch) {
    case 7:
      ++bells_;
      if (view_) view_->Bell();
      return;
    case 8:
      if (x_ > 1) --x_;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      x_ = 1;
      return;
    default:
      break;
  }
  if (x_ > columns_) {  // a pending wrap from the last column
    x_ = 1;
    LineFeed();
  }
  at(x_, y_) = ConsoleCell{ch, attr_};
  // The wrap happens at once: after column 80 of 80 the cursor is already at column 1 of the next
  // row.
  if (x_ < columns_) {
    ++x_;
  } else {
    x_ = 1;
    LineFeed();
  }
}

void Console::PutText(std::string_view s) {
  for (char c : s) PutChar(static_cast<std::uint8_t>(c));
}

// Scrolls only from exactly the bottom row. A cursor that GotoXY put below the window steps down
// to the last screen row and stays there.
void Console::LineFeed() {
  if (y_ == bottom_) {
    ScrollUp();
  } else if (y_ < rows_) {
    ++y_;
  }
}

void Console::ScrollUp() {
  // Runs downwards so that each row is copied up before it is overwritten.
  for (int y = top_; y < bottom_; ++y)
    for (int x = 1; x <= columns_; ++x) at(x, y) = at(x, y + 1);
  for (int x = 1; x <= columns_; ++x) at(x, bottom_) = ConsoleCell{' ', attr_};
}

void Console::WriteAt(int x, int y, std::uint8_t attr, std::string_view s) {
  if (y < 1 || y > rows_) return;
  for (char c : s) {
    if (x >= 1 && x <= columns_) at(x, y) = ConsoleCell{static_cast<std::uint8_t>(c), attr};
    // Counts clipped characters too: "ABC" at x 0 shows B in column 1.
    ++x;
  }
}

void Console::ClearWindow() {
  for (int y = top_; y <= bottom_; ++y)
    for (int x = 1; x <= columns_; ++x) at(x, y) = ConsoleCell{' ', attr_};
  x_ = 1;
  y_ = top_;
}

void Console::Resize(int columns, int rows) {
  columns_ = std::clamp(columns, kConsoleMinColumns, kConsoleMaxColumns);
  rows_ = std::clamp(rows, kConsoleMinRows, kConsoleMaxRows);
  // Must come before Clear, which only refills existing cells.
  cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), ConsoleCell{});
  Clear();
}

void Console::Clear() {
  std::fill(cells_.begin(), cells_.end(), ConsoleCell{});
  x_ = y_ = 1;
  top_ = 1;
  bottom_ = rows_;
}

void Console::ClearToEol(std::uint8_t attr) {
  for (int x = std::min(x_, columns_); x <= columns_; ++x) at(x, y_) = ConsoleCell{' ', attr};
}

void Console::GotoXY(int x, int y) {
  x_ = std::clamp(x, 1, columns_);
  y_ = std::clamp(y, 1, rows_);
}

void Console::SetWindow(int top, int bottom) {
  top_ = std::clamp(top, 1, rows_);
  // Bounded by the clamped top, so 10 and 5 give row 10 alone.
  bottom_ = std::clamp(bottom, top_, rows_);
  y_ = std::clamp(y_, top_, bottom_);
}

std::string Console::RowText(int y) const {
  std::string s;
  for (int x = 1; x <= columns_; ++x) s.push_back(static_cast<char>(cell(x, y).ch));
  return s;
}

std::string Console::RowTextTrimmed(int y) const {
  std::string s = RowText(y);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Console::Dump() const {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int y = 1; y <= rows_; ++y) {
    out += RowText(y);
    out += '|';
    for (int x = 1; x <= columns_; ++x) {
      out += kHex[cell(x, y).attr >> 4];
      out += kHex[cell(x, y).attr & 15];
    }
    out += '\n';
  }
  return out;
}

void Console::Flush() {
  if (view_) view_->Present(*this);
}

}  // namespace plim
