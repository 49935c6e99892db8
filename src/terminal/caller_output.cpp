/*
 * Sends each piece of output twice: to the caller through CallerLine and to the local console. The
 * console's attribute is the wanted colour and last_remote_attr_ the one the caller was last
 * given; SetColor sends only the difference between them. Text goes through OutText, control
 * sequences through SendRemote, and both translate to the caller's character set in SendToCaller.
 * Sequences must not go through OutText, or the console would get them as text.
 */
#include "terminal/caller_output.h"

#include <algorithm>

#include "common/strings.h"

namespace plim {
namespace {

// ANSI colour digit of each PC colour 0..7.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

bool UsesAnsi(Emulation e) {
  return e == Emulation::kAnsi || e == Emulation::kRip || e == Emulation::kMax;
}

// A count of 1 is the ANSI default and is left out: Csi(1, 'A') gives ESC [ A, Csi(5, 'A') gives
// ESC [ 5 A.
std::string Csi(int n, char final_byte) {
  std::string s = "\x1b[";
  if (n != 1) s += IntToStr(n);
  s += final_byte;
  return s;
}

}  // namespace

// Builds the shortest change it can, but ANSI ends brightness or blink here only by a full reset,
// after which the remaining attributes are compared with 7 instead of the old value. From 0x1C to
// 0x04 brightness ends, so the result is ESC [0;31m: the reset already made the background black
// and only red is added.
std::string ColorCodeFor(Emulation emulation, std::uint8_t cur, std::uint8_t last) {
  if (cur == last) return {};
  if (emulation == Emulation::kAvatar) {
    // The AVATAR attribute byte holds seven bits, so blink follows as a code of its own.
    std::string s = {'\x16', '\x01', static_cast<char>(cur & 0x7F)};
    if (cur & 0x80) s += "\x16\x02";
    return s;
  }
  if (!UsesAnsi(emulation)) return {};
  std::string s = "\x1b[";
  auto add = [&s](std::string_view p) {
    if (s.back() != '[') s += ';';
    s += p;
  };
  if (cur == 7) {
    add("0");
    return s + "m";
  }
  if ((cur ^ last) & 0x08) {
    if (cur & 0x08) {
      add("1");
    } else {  // only a reset ends brightness
      s = "\x1b[0";
      // The terminal is now at plain grey on black; comparing with 7 makes the tests below add
      // back blink, foreground and background where needed.
      last = 7;
    }
  }
  if ((cur ^ last) & 0x80) {
    if (cur & 0x80) {
      add("5");
    } else {
      s = "\x1b[0";
      last = 7;
      // The reset also dropped brightness, including a "1" added above, so it is added again: 0x8F
      // to 0x0F gives ESC [0;1m.
      if (cur & 0x08) add("1");
    }
  }
  // PC and ANSI colours swap the red and blue bits, hence the table: PC red 4 becomes ANSI 31, PC
  // blue 1 becomes 34.
  if ((cur ^ last) & 0x07) add(std::string{'3', kAnsiDigit[cur & 7]});
  if ((cur >> 4) != (last >> 4)) add(std::string{'4', kAnsiDigit[(cur >> 4) & 7]});
  return s + "m";
}

// Starting from the console's own attribute means a first SetColor to that same colour sends
// nothing.
CallerOutput::CallerOutput(DoorUser& user, CallerLine& line, Console& console)
    : user_(user), line_(line), console_(console), last_remote_attr_(console.attr()) {}

std::string CallerOutput::ColorCodeFor() const {
  // The plim:: is needed: the member of the same name hides the free function here.
  return plim::ColorCodeFor(user_.emulation, console_.attr(), last_remote_attr_);
}

void CallerOutput::SendToCaller(std::string_view s) {
  if (caller_charset_ == CallerCharset::kCp437)
    line_.Send(s);
  else
    line_.Send(ToCallerCharset(s, caller_charset_));
}

void CallerOutput::SendRemote(std::string_view s) {
  if (Remote() && line_.CarrierPresent()) {
    SendToCaller(s);
  } else {
    user_.online = false;
  }
}

void CallerOutput::OutChar(char ch) {
  OutText(std::string_view(&ch, 1));
}

// Lost carrier only clears online; the text still reaches the local console, so the sysop sees
// what was written.
void CallerOutput::OutText(std::string_view s) {
  if (s.empty()) return;
  // Carrier is tested once for the whole text; the caller gets it in one write.
  if (line_.CarrierPresent()) {
    if (Remote()) SendToCaller(s);
  } else {
    user_.online = false;
  }
  // The status line's row is the sysop's: text the caller's screen has there (a box's
  // shadow on row 25) is not written over it locally.
  if (user_.status_line_on && console_.cursor_y() > user_.window_bottom) return;
  console_.PutText(s);
  console_.Flush();
}

void CallerOutput::OutLine(std::string_view s) {
  std::string line(s);
  line += "\r\n";
  OutText(line);
}

void CallerOutput::WriteLocalAt(int x, int y, std::uint8_t attr, std::string_view s) {
  console_.WriteAt(x, y, attr, s);
  console_.Flush();
}

void CallerOutput::SetColor(int fg, int bg) {
  // A foreground of 16 or more carries the blink bit, and so does a background of 8 or more.
  const bool fg_blink = fg > 15;
  // Foreground fills the low four bits, background the high four, whose top bit is blink.
  // SetColor(31, 1) gives 0x1F, then 0x9F with the blink bit.
  std::uint8_t a = static_cast<std::uint8_t>((fg & 0x0F) | ((bg << 4) & 0xF0));
  if (fg_blink) a |= 0x80;
  // Set before ColorCodeFor, which reads the new colour from the console.
  console_.set_attr(a);
  if (a != last_remote_attr_) SendRemote(ColorCodeFor());
  last_remote_attr_ = a;
}

// The shift keeps the blink bit as part of the background, so a blinking attribute stays blinking.
void CallerOutput::SetForeground(int fg) {
  SetColor(fg, console_.attr() >> 4);
}
// Only the low four bits are kept, so blink ends unless bg is 8 or more.
void CallerOutput::SetBackground(int bg) {
  SetColor(console_.attr() % 16, bg);
}

void CallerOutput::ColorText(int fg, int bg, std::string_view s) {
  SetColor(fg, bg);
  OutText(s);
}

void CallerOutput::ColorLine(int fg, int bg, std::string_view s) {
  SetColor(fg, bg);
  OutLine(s);
}

void CallerOutput::ColorTextAt(int x, int y, int fg, int bg, std::string_view s) {
  GotoXY(x, y);
  ColorText(fg, bg, s);
}

void CallerOutput::ColorLineAt(int x, int y, int fg, int bg, std::string_view s) {
  GotoXY(x, y);
  ColorLine(fg, bg, s);
}

void CallerOutput::ClearScreen() {
  SendRemote(user_.emulation == Emulation::kAscii ? "\x0c" : "\x1b[2J");
  console_.ClearWindow();
  console_.Flush();
}

void CallerOutput::ClearToEol() {
  if (user_.emulation == Emulation::kAscii) return;
  SendRemote("\x1b[K");
  console_.ClearToEol();
  console_.Flush();
}

void CallerOutput::GotoXY(int x, int y) {
  if (user_.emulation == Emulation::kAscii) return;
  // ANSI takes the row first: GotoXY(10, 5) sends ESC [5;10H.
  SendRemote("\x1b[" + IntToStr(y) + ";" + IntToStr(x) + "H");
  console_.GotoXY(x, y);
  console_.Flush();
}

void CallerOutput::CursorUp(int n) {
  if (user_.emulation == Emulation::kAscii || n <= 0 || console_.cursor_y() <= 1) return;
  SendRemote(Csi(n, 'A'));
  // The local cursor moves only if the whole step stays inside the window; otherwise it keeps its
  // row.
  if (console_.cursor_y() - n >= console_.window_top())
    console_.GotoXY(console_.cursor_x(), console_.cursor_y() - n);
  console_.Flush();
}

void CallerOutput::CursorDown(int n) {
  if (user_.emulation == Emulation::kAscii || n <= 0 || console_.cursor_y() >= console_.rows()) return;
  SendRemote(Csi(n, 'B'));
  if (console_.cursor_y() + n <= console_.window_bottom())
    console_.GotoXY(console_.cursor_x(), console_.cursor_y() + n);
  console_.Flush();
}

void CallerOutput::CursorRight(int n) {
  if (user_.emulation == Emulation::kAscii || n <= 0 || console_.cursor_x() >= console_.columns()) return;
  SendRemote(Csi(n, 'C'));
  // Stops at the last column: from column 78 of 80, a step of 5 ends at 80, not 83.
  console_.GotoXY(std::min(console_.cursor_x() + n, console_.columns()), console_.cursor_y());
  console_.Flush();
}

void CallerOutput::CursorLeft(int n) {
  // Limited before sending, so the caller's sequence never carries more than a screen width.
  n = std::min(n, console_.columns());
  if (user_.emulation == Emulation::kAscii || n <= 0 || console_.cursor_x() <= 1) return;
  SendRemote(Csi(n, 'D'));
  console_.GotoXY(std::max(console_.cursor_x() - n, 1), console_.cursor_y());
  console_.Flush();
}

void CallerOutput::HorizontalRule(int fg, int bg, int n) {
  SetColor(fg, bg);
  // Clamped before the cast, since a negative n would become a huge length.
  OutLine(std::string(static_cast<std::size_t>(std::clamp(n, 0, 80)), '\xC4'));
}

// Capitals, small letters, control or high bytes, and the rest each get a colour. SetColor sends
// nothing for an unchanged colour, so a run of one kind costs one sequence.
void CallerOutput::WriteCaseColoured(std::string_view s, bool newline) {
  for (char c : s) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b >= 'A' && b <= 'Z')
      SetColor(15, 0);
    else if (b >= 'a' && b <= 'z')
      SetColor(11, 0);
    else if (b < 0x20 || b > 0x7F)
      SetColor(1, 0);
    else
      SetColor(9, 0);
    OutText(std::string_view(&c, 1));
  }
  if (newline) OutLine("");
}

void CallerOutput::RipResetScreen() {
  // Black on black, so a terminal that prints the RIP line as text does not show it; grey is
  // restored before the screen is cleared.
  SetColor(0, 0);
  SendRemote("\r\n");
  SendRemote(ColorCodeFor() + "!|1K|*|#|#|#\r\n");
  SetColor(7, 0);
  ClearScreen();
}

}  // namespace plim
