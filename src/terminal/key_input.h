// KeyInput: every wait for the caller, and the time limits. GetKey polls the sysop's
// local keyboard and the caller's line and, whenever the clock's second changes, runs the
// time check: carrier lost ends the process with exit code 3, 300 seconds without a key
// with 5 (one bell at 60), the time limit used up with 4. The sysop's function keys are
// handed to a SysopKeyHandler and never returned. Seconds are counted on the monotonic
// clock, so a session across midnight (or a wall-clock change) is charged the real time.
//
// It holds references to the session's DoorUser (the time left, idle seconds, the flags of
// the time check), the caller's line and output (the idle bell), the console, the keyboard
// and the clock; it owns none of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "terminal/caller_line.h"
#include "terminal/caller_output.h"
#include "terminal/door_user.h"

namespace plim {

// What serves a sysop's function key (F1..F10, Alt+F1..F10) that GetKey read.
class SysopKeyHandler {
 public:
  virtual ~SysopKeyHandler() = default;
  virtual void SysopKey(std::uint8_t scan_code) = 0;
};

class KeyInput {
 public:
  KeyInput(DoorUser& user, CallerLine& line, CallerOutput& output, Console& console, Keyboard& keyboard,
           Clock& clock);
  KeyInput(const KeyInput&) = delete;
  KeyInput& operator=(const KeyInput&) = delete;

  Clock& clock() { return clock_; }
  // Who serves the sysop's function keys; without one they are read and dropped.
  void set_sysop_keys(SysopKeyHandler* handler) { sysop_keys_ = handler; }
  // Draws the current screen again (the main menu sets it): run for the key that answers
  // "Press Any Key To Redraw Screen" after chat or the shell.
  void set_redraw(std::function<void()> redraw) { redraw_ = std::move(redraw); }
  // Chat or the shell ended: the next key redraws the screen instead of going to the
  // command that waits for it.
  void RequestRedraw() { redraw_pending_ = true; }

  // Waits for a key from either side, running TimeCheck whenever the second changes and
  // serving the sysop's function keys (never returned). May end the process.
  char GetKey();
  bool KeyWaiting();
  // Waits up to `ms`, less when a key comes.
  void PauseOrKey(int ms);
  void TimeCheck();
  // Waits until the clock's second changed `n` times.
  void WaitSeconds(int n);
  // Starts the time check's clock (LastCheckTime := now); start-up calls it.
  void StartTimeCheck();
  // After an external program: IdleSeconds := 0 and a time check, charging its time.
  void ChargeExternalTime();
  // The raw local key of the last GetKey: one character, or "\0" + scan code.
  const std::string& last_local_key() const { return last_local_key_; }

 private:
  bool Remote() const { return user_.com_port > 0; }
  // Records the exit code in DoorUser and ends the process with it.
  [[noreturn]] void EndWith(int code, const char* reason);

  DoorUser& user_;
  CallerLine& line_;
  CallerOutput& output_;
  Console& console_;
  Keyboard& keyboard_;
  Clock& clock_;
  SysopKeyHandler* sysop_keys_ = nullptr;
  std::function<void()> redraw_;
  bool redraw_pending_ = false;
  std::string last_local_key_;
  std::int64_t last_check_second_ = 0;  // monotonic seconds at the last time check
  std::int64_t wait_start_second_ = 0;  // monotonic seconds when the current wait began
};

}  // namespace plim
