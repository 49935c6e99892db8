// DoorIo: the door's caller and sysop I/O in one object. Everything the door shows and every
// key it reads goes through it: the port operations on the caller's connection, output to
// the caller (in the caller's terminal emulation) and to the sysop's local console, key input
// with the once-a-second time check (carrier, inactivity, time limit) and the sysop's
// function keys, the status line, the line editor and prompts, and the door log and
// ERROR.LOG.
//
// It holds references to the services it uses (connection, console, keyboard, clock) and to
// the session's DoorUser; it owns none of them. Building one:
//   local session:  a NoConnection, the Console (with a terminal renderer as its view), the
//                   terminal keyboard, the system clock; DoorUser.local_mode = true,
//                   com_port = 0.
//   remote session: the stdio or socket connection from MakeConnection
//                   (platform/connection_factory.h), the Console rendering to nowhere or to
//                   the device named in plim.ini, a NullKeyboard (or that device's keyboard);
//                   DoorUser.com_port > 0. Then OpenComm().
// Early ends (carrier lost 3, time used up 4, inactivity 5, sysop eject/drop 0, fatal
// ErrorLog) call plim::EndProcess, which throws ProcessEnd for main (or a test) to catch.
//
// Running an external program: CloseComm(); give it ChildConnection().in_fd/out_fd as its
// standard input/output; OpenComm(); then ChargeExternalTime().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/log_sink.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/keyboard.h"
#include "terminal/caller_charset.h"
#include "terminal/door_user.h"
#include "terminal/screen_colours.h"

namespace plim {

// What the session plugs into the terminal layer: the sysop's shell (F2) and chat (F3), and
// the macro expansion of log lines. Unset hooks do nothing (macros: the text unchanged).
struct DoorIoHooks {
  std::function<void()> shell;
  std::function<void()> chat;
  std::function<std::string(const std::string&)> expand_macros;
  // Draws the current screen again (the main menu sets it): run for the key that answers
  // "Press Any Key To Redraw Screen" after chat or the shell.
  std::function<void()> redraw;
  // A problem the sysop must see outside the door's screens (standard error, when the
  // caller is not on it): start-up failures and fatal errors.
  std::function<void(const std::string&)> tell_sysop;
};

class DoorIo : public LogSink {
 public:
  DoorIo(DoorUser& user, Connection& connection, Console& console, Keyboard& keyboard,
         Clock& clock);
  DoorIo(const DoorIo&) = delete;
  DoorIo& operator=(const DoorIo&) = delete;

  // ---- services and session-wide state ----
  DoorUser& user() { return user_; }
  const DoorUser& user() const { return user_; }
  Connection& connection() { return connection_; }
  Console& console() { return console_; }
  Keyboard& keyboard() { return keyboard_; }
  Clock& clock() { return clock_; }
  DoorIoHooks& hooks() { return hooks_; }

  int exit_code() const { return exit_code_; }
  void set_exit_code(int code) { exit_code_ = code; }
  // The attribute the caller's terminal is believed to have.
  std::uint8_t last_remote_attr() const { return last_remote_attr_; }
  void set_last_remote_attr(std::uint8_t a) { last_remote_attr_ = a; }
  char fill_char() const { return fill_char_; }
  void set_fill_char(char c) { fill_char_ = c; }
  // The raw local key of the last GetKey: one character, or "\0" + scan code.
  const std::string& last_local_key() const { return last_local_key_; }
  bool in_chat() const { return in_chat_; }
  void set_in_chat(bool on) { in_chat_ = on; }
  bool driver_is_bnu() const { return driver_is_bnu_; }
  ScreenColours& colours() { return colours_; }
  // The caller's terminal's character set: screens go out in it (start-up decides).
  CallerCharset caller_charset() const { return caller_charset_; }
  void set_caller_charset(CallerCharset c) { caller_charset_ = c; }
  const ScreenColours& colours() const { return colours_; }

  // The banner's three identity lines; the first four letters of the name tag log lines.
  void SetProgramIdentity(std::string name, std::string description, std::string notice);
  const std::string& program_name() const { return program_name_; }
  // Where the logs go: log_path is a door path with a trailing "\" (or "/"), resolved with
  // `paths`; log_file is the door log's name (default "Plim.log").
  void SetLogLocation(const PathMap& paths, std::string log_path, std::string log_file);
  // The host paths of the door log and of ERROR.LOG.
  std::string DoorLogPath() const { return HostLogPath(log_file_); }
  std::string ErrorLogPath() const { return HostLogPath("ERROR.LOG"); }
  void set_debug(bool on) { debug_ = on; }
  // Starts the time check's clock (LastCheckTime := now); start-up calls it.
  void StartTimeCheck();

  // ---- port operations ----
  // The driver's identification; sets driver_is_bnu when it holds "BNU" in any case.
  std::string IdentifyDriver();
  // Opens the port; false (and Online false) without carrier or when already open. A port
  // that cannot be initialised is a fatal ErrorLog "Cannot Initialize Comport!", level 1.
  bool OpenComm();
  void CloseComm();
  // Carrier detect; always true with com_port 0 - unless a hang-up signal arrived.
  bool CarrierPresent();
  bool RemoteCharWaiting();
  // One received byte, '\0' when none is waiting.
  char ReadRemoteChar();
  void FlushOutput();
  void PurgeOutput();
  void PurgeInput();
  // Drops the call (not in a local session): exit code 3, " CLICK! ", DTR drops, "+++",
  // "ATH0"; up to 3 tries; then clears the local screen.
  void HangUp();
  // The descriptors a child program takes as its standard input and output.
  ChildStreams ChildConnection() const { return connection_.ForChild(); }
  // After an external program: IdleSeconds := 0 and a time check, charging its time.
  void ChargeExternalTime();

  // ---- output ----
  void SendRemote(std::string_view s);
  void OutChar(char ch);
  void OutText(std::string_view s);
  void OutLine(std::string_view s = {});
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

  // ---- key input and time ----
  // Waits for a key from either side, running TimeCheck whenever the second changes and
  // serving the sysop's function keys (never returned). May end the process.
  char GetKey();
  bool KeyWaiting();
  void PauseOrKey(int ms);
  void TimeCheck();
  void WaitSeconds(int n);
  void SysopKey(std::uint8_t scan);
  void DrawStatusLine();
  void RemoveStatusLine();
  // The caller's screen size: the local console takes it (cleared) and ScreenRows follows,
  // so the status line sits on the last row and the pager fills the screen.
  void SetScreenSize(int columns, int rows);
  void ShowMinutesLeft();

  // ---- prompts ----
  std::string EditLine(int maxlen, bool proper, bool echo, bool capital, bool numbers,
                       std::string_view initial);
  std::string PromptProper(int maxlen, std::string_view initial);
  std::string PromptNormal(int maxlen, std::string_view initial);
  std::string PromptCapital(int maxlen, std::string_view initial);
  std::string PromptNumber(int maxlen, std::string_view initial);
  std::string PromptHidden(int maxlen, std::string_view initial);
  std::string FieldPromptProper(int maxlen, std::string_view initial);
  std::string FieldPromptNormal(int maxlen, std::string_view initial);
  std::string FieldPromptNumber(int maxlen, std::string_view initial);
  std::string FieldPromptCapital(int maxlen, std::string_view initial);
  std::string FieldPromptHidden(int maxlen, std::string_view initial);
  void MenuItem(char key, std::string_view text);
  void MenuItemAt(int x, int y, char key, std::string_view text);
  void YourSelection();
  void PressAnyKey();
  void BannerText(std::string_view s);
  void DrawBox(int x1, int y1, int x2, int y2, std::string_view title);
  void DrawButton(int x, int y, char key, std::string_view text);
  void ShowBanner();

  // ---- logs ----
  // One door-log line (also echoed on the local console); macros expanded by the hook.
  void LogLine(const std::string& message) override;
  // A "{debug}" door-log line, only in debug mode.
  void DebugLine(const std::string& message) override;
  // One ERROR.LOG block; exit code := level; when fatal, the message on the local screen,
  // five bells, a door-log line (`report`, or the message when empty) that also goes to
  // the tell_sysop hook, and the process ends with that level.
  void ErrorLog(std::string_view message, int level, bool fatal, std::string_view report = {});
  // A problem for the sysop: one door-log line, also given to the tell_sysop hook.
  void ReportProblem(const std::string& line);
  // Whether door-log lines are also written on the local console (at the cursor). On at
  // start-up; off once the caller's screens are drawn, which they would run into.
  void set_log_on_console(bool on) { log_on_console_ = on; }
  std::string DateText() const;   // MM/DD/YY
  std::string TimeText() const;   // e.g. " 9:05am"
  void Beep5();

 private:
  enum class Field { kProper, kNormal, kNumber, kCapital, kHidden };
  std::string FieldPrompt(Field kind, int maxlen, std::string_view initial);
  bool Remote() const { return user_.com_port > 0; }
  // The bytes to the connection in the caller's character set (no carrier test).
  void SendToCaller(std::string_view s);
  void SetMinutesFromSeconds();
  void ToggleHelpLine();
  std::string HostLogPath(std::string_view name) const;
  // "[<node>] ": every door-log line says its node (the nodes share one log).
  std::string NodeTag() const;

  DoorUser& user_;
  Connection& connection_;
  Console& console_;
  Keyboard& keyboard_;
  Clock& clock_;
  DoorIoHooks hooks_;
  ScreenColours colours_;

  int exit_code_ = 0;
  std::uint8_t last_remote_attr_ = 0x07;
  char fill_char_ = ' ';
  std::string last_local_key_;
  bool in_chat_ = false;
  bool driver_is_bnu_ = false;
  std::int64_t last_check_second_ = 0;  // monotonic seconds at the last time check
  std::int64_t wait_start_second_ = 0;  // monotonic seconds when the current wait began

  std::string program_name_ = "Plim";
  std::string program_description_;
  std::string program_notice_;
  PathMap paths_;
  std::string log_path_;
  std::string log_file_ = "Plim.log";
  bool debug_ = false;
  bool log_on_console_ = true;
  bool redraw_pending_ = false;  // chat or the shell asked for a key to redraw
  CallerCharset caller_charset_ = CallerCharset::kCp437;
};

// The pure colour-sequence builder: from attribute `last` to `cur` for `emulation`.
std::string ColorCodeFor(Emulation emulation, std::uint8_t cur, std::uint8_t last);

}  // namespace plim
