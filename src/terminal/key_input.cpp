/*
 * Polls the local keyboard and the caller's line for keys and charges the passing seconds to two
 * separate budgets, idle time and the session's time limit. GetKey drives it: each change of the
 * monotonic second runs TimeCheck, which ends the process when the carrier or a budget is gone.
 * last_check_second_ marks how far time has been charged, and wait_start_second_ keeps work done
 * before a wait out of the idle count.
 */
#include "terminal/key_input.h"

#include <algorithm>
#include <optional>

#include "platform/process_end.h"

namespace plim {
namespace {

constexpr int kPollMs = 10;
constexpr int kIdleBellSeconds = 60;
constexpr int kIdleEndSeconds = 300;

bool IsSysopScan(std::uint8_t scan_code) {
  return (scan_code >= scan::kF1 && scan_code <= scan::kF10) ||
         (scan_code >= scan::kAltF1 && scan_code <= scan::kAltF10);
}

}  // namespace

KeyInput::KeyInput(DoorUser& user, CallerLine& line, CallerOutput& output, Console& console,
                   Keyboard& keyboard, Clock& clock)
    : user_(user), line_(line), output_(output), console_(console), keyboard_(keyboard), clock_(clock) {
  StartTimeCheck();
}

void KeyInput::StartTimeCheck() {
  last_check_second_ = clock_.MonotonicMs() / 1000;
  wait_start_second_ = last_check_second_;
}

// Moving the wait's start to now makes the idle part zero, while the whole run still counts
// against the time limit. After a 600-second program, seconds_left drops by 600 and idle_seconds
// stays 0; charged as idle, it would pass the 300-second end.
void KeyInput::ChargeExternalTime() {
  user_.idle_seconds = 0;
  wait_start_second_ = clock_.MonotonicMs() / 1000;
  TimeCheck();
}

char KeyInput::GetKey() {
  std::int64_t noted = clock_.MonotonicMs() / 1000;
  wait_start_second_ = noted;
  user_.idle_seconds = 0;
  user_.last_key_local = false;
  for (;;) {
    const std::int64_t now = clock_.MonotonicMs() / 1000;
    if (now != noted) {
      TimeCheck();
      noted = now;
    }
    std::optional<char> key;
    if (user_.local_keyboard && keyboard_.KeyPressed()) {
      const std::uint8_t k = keyboard_.ReadKey();
      if (k != 0) {
        last_local_key_ = std::string(1, static_cast<char>(k));
        user_.last_key_local = true;
        key = static_cast<char>(k);
      } else {
        // A zero byte announces an extended key, whose scan code is the next read. The caller of
        // GetKey receives only '\0' and finds the scan code in last_local_key().
        const std::uint8_t scan_code = keyboard_.ReadKey();
        last_local_key_ = std::string(1, '\0') + static_cast<char>(scan_code);
        if (IsSysopScan(scan_code)) {
          if (sysop_keys_) sysop_keys_->SysopKey(scan_code);
          continue;
        }
        user_.last_key_local = true;
        key = '\0';
      }
    } else if (Remote() && line_.RemoteCharWaiting()) {
      key = line_.ReadRemoteChar();
    }
    if (!key) {
      clock_.SleepMs(kPollMs);
      continue;
    }
    // The key answers "Press Any Key To Redraw Screen" after chat or the shell: it redraws
    // the screen that was there and is not given to the command waiting for a key.
    if (redraw_pending_) {
      redraw_pending_ = false;
      if (redraw_) redraw_();
      continue;
    }
    return *key;
  }
}

// Leaves the key unread. A lost carrier only clears `online` here; ending the process is left to
// TimeCheck.
bool KeyInput::KeyWaiting() {
  if (!line_.CarrierPresent()) {
    user_.online = false;
    return false;
  }
  if (Remote() && line_.RemoteCharWaiting()) return true;
  return user_.local_keyboard && keyboard_.KeyPressed();
}

void KeyInput::PauseOrKey(int ms) {
  for (int n = ms / kPollMs; n > 0 && !KeyWaiting(); --n) clock_.SleepMs(kPollMs);
}

// The first change may come after a fraction of a second, so 3 lasts between about two and three
// seconds. No time check runs meanwhile; the next one charges the wait.
void KeyInput::WaitSeconds(int n) {
  std::int64_t noted = clock_.MonotonicMs() / 1000;
  int changes = 0;
  while (changes < n) {
    clock_.SleepMs(kPollMs);
    const std::int64_t now = clock_.MonotonicMs() / 1000;
    if (now != noted) {
      ++changes;
      noted = now;
    }
  }
}

void KeyInput::EndWith(int code, const char* reason) {
  user_.exit_code = code;
  EndProcess(code, reason);
}

void KeyInput::TimeCheck() {
  const std::int64_t now = clock_.MonotonicMs() / 1000;
  const std::int64_t elapsed = now - last_check_second_;
  if (!line_.CarrierPresent()) EndWith(3, "carrier lost");
  if (user_.inactivity_on) {
    // Only time spent waiting in this GetKey counts as idle: a long computation before the
    // wait is charged to the time limit, not to inactivity.
    std::int64_t idle_part = std::min(elapsed, now - wait_start_second_);
    if (idle_part < 0) idle_part = 0;
    const std::int64_t idle = std::min<std::int64_t>(user_.idle_seconds + idle_part, 0xFFFF);
    user_.idle_seconds = static_cast<std::uint16_t>(idle);
    if (idle >= kIdleEndSeconds) {
      EndWith(5, "inactivity");
    } else if (idle == kIdleBellSeconds && user_.emulation != Emulation::kMax) {
      if (Remote()) {
        output_.SendRemote("\a");
      } else {
        console_.PutChar(7);
        console_.Flush();
      }
    }
  } else {
    user_.idle_seconds = 0;
  }
  if (user_.time_limit_on) {
    user_.seconds_left -= static_cast<std::int32_t>(elapsed);
    if (user_.seconds_left <= 0) EndWith(4, "time limit");
    user_.MinutesFromSeconds();
  }
  // Advances even with the time limit off, so those seconds are not charged if it is switched on
  // later.
  last_check_second_ = now;
}

}  // namespace plim
