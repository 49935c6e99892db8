// The end of a session as the door log tells it. RunDoor runs the whole session (MainMenu)
// and turns the way it ended - the caller's Q, or a requested process end - into the exit
// code, after one last log line that says how it ended and with which code:
//   "END normal (exit code 0)", "END carrier lost (exit code 3)", "END SIGHUP from the BBS
//   (exit code 3)", "END time up (exit code 4)", "END idle (exit code 5)", "END ejected by
//   the sysop (F9) (exit code 0)", "END fatal: <reason> (exit code 255)", ...
#pragma once

#include <string>

#include "platform/process_end.h"
#include "session/session.h"

namespace plim {

// How a process end reads in the log's last line (without the exit code).
// `signal_name`: the hang-up signal that arrived ("SIGHUP", "SIGTERM") or null.
std::string SessionEndText(const ProcessEnd& end, const char* signal_name);

// MainMenu, then the "END ..." log line; returns the exit code.
int RunDoor(Session& session);

}  // namespace plim
