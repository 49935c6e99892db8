// CallerOutput: everything the door shows, to the caller (in the caller's terminal
// emulation and character set) and on the sysop's local console at once: text, colours,
// cursor movement, screen clearing. Each operation hands its bytes to the connection in
// one write and is finished when it returns; without carrier nothing goes out and
// DoorUser.online turns false. ASCII callers get no colour or cursor sequences.
//
// It holds references to the session's DoorUser (emulation, com_port, status line rows),
// the caller's line and the console; it owns none of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "terminal/caller_charset.h"
#include "terminal/caller_line.h"
#include "terminal/door_user.h"
#include "terminal/screen_colours.h"

namespace plim {

class CallerOutput {
 public:
  CallerOutput(DoorUser& user, CallerLine& line, Console& console);
  CallerOutput(const CallerOutput&) = delete;
  CallerOutput& operator=(const CallerOutput&) = delete;

  // Bytes to the caller alone (in the caller's character set), when remote with carrier.
  void SendRemote(std::string_view s);
  void OutChar(char ch);
  void OutText(std::string_view s);
  void OutLine(std::string_view s = {});
  // Text on the local console only, at a place, in an attribute.
  void WriteLocalAt(int x, int y, std::uint8_t attr, std::string_view s);
  void SetColor(int fg, int bg);
  void SetForeground(int fg);
  void SetBackground(int bg);
  void ColorText(int fg, int bg, std::string_view s);
  void ColorLine(int fg, int bg, std::string_view s);
  void ColorTextAt(int x, int y, int fg, int bg, std::string_view s);
  void ColorLineAt(int x, int y, int fg, int bg, std::string_view s);
  void ClearScreen();
  void ClearToEol();
  void GotoXY(int x, int y);
  void CursorUp(int n);
  void CursorDown(int n);
  void CursorRight(int n);
  void CursorLeft(int n);
  void HorizontalRule(int fg, int bg, int n);
  void WriteCaseColoured(std::string_view s, bool newline);
  void RipResetScreen();
  // The sequence that takes the caller from last_remote_attr to the local attribute.
  std::string ColorCodeFor() const;

  // The attribute the caller's terminal is believed to have.
  std::uint8_t last_remote_attr() const { return last_remote_attr_; }
  void set_last_remote_attr(std::uint8_t a) { last_remote_attr_ = a; }
  // What a deleted character of the line editor leaves behind (a field prompt's '_').
  char fill_char() const { return fill_char_; }
  void set_fill_char(char c) { fill_char_ = c; }
  ScreenColours& colours() { return colours_; }
  const ScreenColours& colours() const { return colours_; }
  // The caller's terminal's character set: screens go out in it (start-up decides).
  CallerCharset caller_charset() const { return caller_charset_; }
  void set_caller_charset(CallerCharset c) { caller_charset_ = c; }

 private:
  bool Remote() const { return user_.com_port > 0; }
  // The bytes to the connection in the caller's character set (no carrier test).
  void SendToCaller(std::string_view s);

  DoorUser& user_;
  CallerLine& line_;
  Console& console_;
  ScreenColours colours_;
  std::uint8_t last_remote_attr_ = 0x07;
  char fill_char_ = ' ';
  CallerCharset caller_charset_ = CallerCharset::kCp437;
};

// The pure colour-sequence builder: from attribute `last` to `cur` for `emulation`.
std::string ColorCodeFor(Emulation emulation, std::uint8_t cur, std::uint8_t last);

}  // namespace plim
