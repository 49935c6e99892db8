// Console: the sysop's local screen, in place of the PC text screen. A buffer of cells
// (CP437 character + attribute byte), 80 x 25 unless resized to the caller's terminal, a cursor, a current
// attribute and a scrolling window (rows window_top..window_bottom, 1-based). Teletype output interprets CR,
// LF, BS and BEL and scrolls the window; direct placement (WriteAt) ignores the window. All local screen
// behaviour happens on this buffer, so tests read the sysop's screen cell by cell. A ConsoleView (the
// terminal renderer) is told to present the buffer on Flush.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plim {

// The size a console starts with, and the bounds Resize keeps to.
inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleRows = 25;
inline constexpr int kConsoleMinColumns = 80;
inline constexpr int kConsoleMaxColumns = 255;
inline constexpr int kConsoleMinRows = 10;
inline constexpr int kConsoleMaxRows = 200;

struct ConsoleCell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const ConsoleCell&) const = default;
};

class Console;

// Something that shows the console (a terminal, a file, nothing).
class ConsoleView {
 public:
  virtual ~ConsoleView() = default;
  virtual void Present(const Console& console) = 0;
  virtual void Bell() {}
};

class Console {
 public:
  Console() { Clear(); }

  // A new size (clamped to the bounds above); the screen is cleared, the window is full.
  void Resize(int columns, int rows);
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Teletype output at the cursor in the current attribute.
  void PutChar(std::uint8_t ch);
  void PutText(std::string_view s);
  // Direct placement at absolute column x, row y (1-based) in attr; the cursor does not move.
  void WriteAt(int x, int y, std::uint8_t attr, std::string_view s);
  // Clears the window in the current attribute, cursor to its top-left.
  void ClearWindow();
  // Clears the whole screen in attribute 7, cursor home, window full.
  void Clear();
  // From the cursor to the end of its row, in attribute attr.
  void ClearToEol(std::uint8_t attr);
  void ClearToEol() { ClearToEol(attr_); }

  // Cursor, 1-based absolute coordinates; clamped to the screen.
  void GotoXY(int x, int y);
  int cursor_x() const { return x_; }
  int cursor_y() const { return y_; }
  std::uint8_t attr() const { return attr_; }
  void set_attr(std::uint8_t a) { attr_ = a; }
  // Scrolling window rows (1-based, inclusive); columns are always 1..80.
  void SetWindow(int top, int bottom);
  int window_top() const { return top_; }
  int window_bottom() const { return bottom_; }

  const ConsoleCell& cell(int x, int y) const { return cells_[(y - 1) * columns_ + (x - 1)]; }
  // Row y's characters (columns() bytes, CP437), and trimmed of trailing blanks.
  std::string RowText(int y) const;
  std::string RowTextTrimmed(int y) const;
  // Text and attributes of the whole screen: one line "text|attrs-in-hex" a row, for tests.
  std::string Dump() const;
  int bell_count() const { return bells_; }

  void set_view(ConsoleView* view) { view_ = view; }
  // Shows the buffer on the view, if any.
  void Flush();

 private:
  ConsoleCell& at(int x, int y) { return cells_[(y - 1) * columns_ + (x - 1)]; }
  void ScrollUp();
  void LineFeed();

  int columns_ = kConsoleColumns, rows_ = kConsoleRows;
  std::vector<ConsoleCell> cells_ = std::vector<ConsoleCell>(kConsoleColumns * kConsoleRows);
  int x_ = 1, y_ = 1;
  int top_ = 1, bottom_ = kConsoleRows;
  std::uint8_t attr_ = 0x07;
  int bells_ = 0;
  ConsoleView* view_ = nullptr;
};

}  // namespace plim
