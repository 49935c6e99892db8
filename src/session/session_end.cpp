/*
 * Runs the session and turns its end into an exit code and a closing log line. A normal return and
 * a thrown ProcessEnd meet in the same record, which is then worded for the log.
 */
#include "session/session_end.h"

#include "common/strings.h"
#include "platform/signal_hangup.h"
#include "session/main_menu.h"

namespace plim {

std::string SessionEndText(const ProcessEnd& end, const char* signal_name) {
  static constexpr struct {
    const char* reason;
    const char* text;
  } kKnown[] = {
      {"quit", "normal"},
      {"inactivity", "idle"},
      {"time limit", "time up"},
      {"sysop eject", "ejected by the sysop (F9)"},
      {"sysop drop", "line dropped by the sysop (F10)"},
      {"logoff after download", "logoff after download"},
      {"usage screen", "usage screen"},
      {"no carrier at start-up", "no carrier at start-up"},
  };
  // Tested first, so a signal outranks the stated reason: code 3 with "carrier lost" and SIGHUP
  // reads "SIGHUP from the BBS".
  if (end.exit_code == 3 && signal_name) return std::string(signal_name) + " from the BBS";
  if (end.reason == "carrier lost" || (end.exit_code == 3 && end.reason.empty())) return "carrier lost";
  for (const auto& k : kKnown)
    if (end.reason == k.reason) return k.text;
  // Without a reason the code stands in: 255 gives "fatal: errorlevel 255".
  return "fatal: " + (end.reason.empty() ? std::string("errorlevel ") + IntToStr(end.exit_code) : end.reason);
}

int RunDoor(Session& s) {
  // This value stands when MainMenu returns without throwing, and is logged as "normal" with code
  // 0.
  ProcessEnd end{0, "quit"};
  try {
    MainMenu(s);
  } catch (const ProcessEnd& requested) {
    end = requested;
  }
  // A usage screen was no session: nothing to log in whatever directory it ran in.
  if (end.reason == "usage screen") return end.exit_code;
  s.io.LogLine("END " + SessionEndText(end, HangupSignalName()) + " (exit code " + IntToStr(end.exit_code) +
               ")");
  return end.exit_code;
}

}  // namespace plim
