/*
 * Draws a console on a terminal as ANSI sequences and UTF-8 text, sending only what changed.
 * Render compares the console with shown_, its copy of the cells drawn last, and builds one string
 * of cursor moves, colours and characters; Present writes that string to the descriptor. Because
 * shown_ is updated while the string is built, each rendered string has to reach the terminal, in
 * order, for the two to agree. The two makers return null when there is nothing to draw on.
 */
#include "platform/console_renderer.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/status.h"

namespace plim {
namespace {

// Unicode code points of CP437.
constexpr char16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// PC colour number (0-7) to ANSI colour digit.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// Starts with 0, which resets earlier attributes, so the result does not depend on the colours
// before it. Bit 3 gives bold and bit 7 blink: 0x1F becomes ESC[0;1;37;44m, bright white on blue.
std::string Sgr(std::uint8_t attr) {
  std::string s = "\x1b[0";
  if (attr & 0x08) s += ";1";
  if (attr & 0x80) s += ";5";
  s += ";3";
  s += kAnsiDigit[attr & 7];
  s += ";4";
  s += kAnsiDigit[(attr >> 4) & 7];
  s += 'm';
  return s;
}

std::string MoveTo(int x, int y) {
  return "\x1b[" + std::to_string(y) + ";" + std::to_string(x) + "H";
}

}  // namespace

// The table maps bytes below 32 to glyphs or a space, so a control code stored in a cell is shown
// and not obeyed by the terminal. Its values all fit in 16 bits, so three bytes are enough: 0xDB
// is U+2588 and becomes E2 96 88.
std::string Cp437ToUtf8(std::uint8_t ch) {
  char32_t cp = kCp437[ch];
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

TerminalConsoleView::TerminalConsoleView(int fd, bool owns_fd) : fd_(fd), owns_fd_(owns_fd) {}

TerminalConsoleView::~TerminalConsoleView() {
  if (fd_ >= 0) {
    // Leaves the terminal in default colours on a fresh line. This has to be written before the
    // descriptor is closed.
    const char kReset[] = "\x1b[0m\r\n";
    [[maybe_unused]] ssize_t n = write(fd_, kReset, sizeof(kReset) - 1);
    if (owns_fd_) close(fd_);
  }
}

std::string TerminalConsoleView::Render(const Console& console) {
  std::string out;
  const int columns = console.columns(), rows = console.rows();
  if (columns != shown_columns_ || rows != shown_rows_) {
    // A new size: everything is drawn afresh.
    shown_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), ConsoleCell{});
    shown_columns_ = columns;
    shown_rows_ = rows;
    drawn_once_ = false;
  }
  // While drawn_once_ is false the comparison below is bypassed. Blank cells are then drawn too,
  // even though they equal the freshly reset shown_.
  if (!drawn_once_) out += "\x1b[0m\x1b[2J";
  int next_x = -1, next_y = -1;  // where the terminal's cursor is after the last cell drawn
  // Outside the range of an attribute byte, so the first cell drawn sends its colours.
  int attr = -1;
  for (int y = 1; y <= rows; ++y) {
    for (int x = 1; x <= columns; ++x) {
      const ConsoleCell& c = console.cell(x, y);
      ConsoleCell& was = shown_[static_cast<std::size_t>((y - 1) * columns + (x - 1))];
      if (drawn_once_ && c == was) continue;
      // The last cell of the last row is not drawn: writing it would scroll the terminal.
      if (x == columns && y == rows) continue;
      // Neighbouring changed cells share one move: columns 5 to 7 need only the move to 5. At a
      // row's end next_x is columns + 1, which matches no cell, so a new row gets its own move and
      // does not rely on the terminal's wrapping.
      if (x != next_x || y != next_y) out += MoveTo(x, y);
      if (c.attr != attr) {
        out += Sgr(c.attr);
        attr = c.attr;
      }
      out += Cp437ToUtf8(c.ch);
      was = c;
      next_x = x + 1;
      next_y = y;
    }
  }
  drawn_once_ = true;
  // Drawing left the terminal's cursor after the last changed cell, so it is put back where the
  // console has it, with the console's current attribute.
  out += MoveTo(std::min(console.cursor_x(), columns), console.cursor_y());
  out += Sgr(console.attr());
  return out;
}

void TerminalConsoleView::Present(const Console& console) {
  std::string out = Render(console);
  std::size_t done = 0;
  // A write may take only part of the string; the loop goes on from there and retries after an
  // interruption.
  while (fd_ >= 0 && done < out.size()) {
    ssize_t n = write(fd_, out.data() + done, out.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (!(n < 0 && Interrupted(errno)))
      break;  // a view that fails is simply not drawn
  }
}

std::optional<std::pair<int, int>> TerminalConsoleView::TerminalSize() const {
  struct winsize ws {};
  // A terminal that reports zero columns or rows counts as having no known size.
  if (fd_ < 0 || !isatty(fd_) || ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
    return std::nullopt;
  return std::make_pair(static_cast<int>(ws.ws_col), static_cast<int>(ws.ws_row));
}

// Written straight to the descriptor, without waiting for a Present; it moves no cursor and leaves
// shown_ valid.
void TerminalConsoleView::Bell() {
  if (fd_ >= 0) {
    [[maybe_unused]] ssize_t n = write(fd_, "\a", 1);
  }
}

std::unique_ptr<TerminalConsoleView> MakeConsoleViewForPath(const std::string& path) {
  if (path.empty() || path == "none" || path == "NONE") return nullptr;
  // O_NOCTTY keeps a terminal named by the path from becoming the controlling one. With O_APPEND,
  // output to a regular file is added after what it already holds.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  return std::make_unique<TerminalConsoleView>(fd, true);
}

std::unique_ptr<TerminalConsoleView> MakeConsoleViewOnStdout() {
  if (!isatty(1)) return nullptr;
  // Not owned: destroying the view resets the colours but leaves stdout open.
  return std::make_unique<TerminalConsoleView>(1, false);
}

}  // namespace plim
