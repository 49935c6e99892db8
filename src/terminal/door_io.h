// DoorIo: the session's caller and sysop I/O, put together from its pieces. Each piece is a
// class of its own that code needing only it takes by reference:
//   CallerLine    (caller_line.h)    the port operations on the caller's connection
//   CallerOutput  (caller_output.h)  output to the caller and the local console, colours
//   KeyInput      (key_input.h)      key input and the once-a-second time check
//   DoorLog       (door_log.h)       the door log and ERROR.LOG (a LogSink)
// and CallerView (caller_view.h) hands the output and the key input on together.
// DoorIo itself adds what needs several of them: the sysop's function keys and the status
// line, the line editor and prompts, the screen furniture (menus, boxes, buttons), opening
// the port (a port that cannot be initialised is a fatal error), hanging up, and a fatal
// ERROR.LOG entry (the message on the local screen, bells, the end of the process).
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
// ErrorLog) record the code in DoorUser.exit_code and call plim::EndProcess, which throws
// ProcessEnd for main (or a test) to catch.
//
// Running an external program: CloseComm(); give it ChildConnection().in_fd/out_fd as its
// standard input/output; OpenComm(); then ChargeExternalTime().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "terminal/caller_line.h"
#include "terminal/caller_output.h"
#include "terminal/caller_view.h"
#include "terminal/door_log.h"
#include "terminal/door_user.h"
#include "terminal/key_input.h"

namespace plim {

// What the session plugs in for the sysop's shell (F2) and chat (F3). Unset: nothing.
struct SysopHooks {
  std::function<void()> shell;
  std::function<void()> chat;
};

class DoorIo : public CallerLine,
               public CallerOutput,
               public KeyInput,
               public DoorLog,
               private SysopKeyHandler {
 public:
  // `fs`: where the door log and ERROR.LOG are written, and the files the door shows.
  DoorIo(DoorUser& user, Connection& connection, Console& console, Keyboard& keyboard, Clock& clock,
         FileSystem& fs);
  DoorIo(const DoorIo&) = delete;
  DoorIo& operator=(const DoorIo&) = delete;

  // ---- the pieces and the services ----
  // Each piece is a base: a DoorIo is passed where one of them is asked for.
  CallerView view() { return {*this, *this}; }
  DoorUser& user() { return user_; }
  const DoorUser& user() const { return user_; }
  Console& console() { return console_; }
  Keyboard& keyboard() { return keyboard_; }
  FileSystem& file_system() { return fs_; }
  SysopHooks& sysop_hooks() { return sysop_hooks_; }

  // The errorlevel the door ends with (DoorUser.exit_code).
  int exit_code() const { return user_.exit_code; }
  void set_exit_code(int code) { user_.exit_code = code; }
  // While chat runs, F3 does not start another one.
  bool in_chat() const { return in_chat_; }
  void set_in_chat(bool on) { in_chat_ = on; }

  // ---- the line ----
  // Opens the port; false (and Online false) without carrier or when already open. A port
  // that cannot be initialised is a fatal ErrorLog "Cannot Initialize Comport!", level 1.
  bool OpenComm();
  // Drops the call (not in a local session): exit code 3, " CLICK! ", DTR drops, "+++",
  // "ATH0"; up to 3 tries; then clears the local screen.
  void HangUp();

  // ---- sysop keys and the status line ----
  void SysopKey(std::uint8_t scan) override;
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

  // ---- errors ----
  // One ERROR.LOG block; exit code := level; when fatal, the message on the local screen,
  // five bells, a door-log line (`report`, or the message when empty) that also goes to
  // the tell_sysop hook, and the process ends with that level.
  void ErrorLog(std::string_view message, int level, bool fatal, std::string_view report = {});
  void Beep5();

 private:
  // Opening goes through OpenComm, which makes a failed initialisation a fatal error.
  using CallerLine::Open;
  enum class Field { kProper, kNormal, kNumber, kCapital, kHidden };
  std::string FieldPrompt(Field kind, int maxlen, std::string_view initial);
  bool Remote() const { return user_.com_port > 0; }
  void ToggleHelpLine();

  DoorUser& user_;
  Console& console_;
  Keyboard& keyboard_;
  FileSystem& fs_;
  SysopHooks sysop_hooks_;
  bool in_chat_ = false;
};

}  // namespace plim
