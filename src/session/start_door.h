// StartDoor: the door's start-up around the caller, once plim.ini is read. The command line
// and drop file (with the node control file), the caller's line (the connection the drop
// file and plim.ini choose, opened for a remote session), the node's identity applied to
// the caller, terminal detection, the session-start log lines, the end of a session that
// has no carrier, the question about ANSI graphics while the terminal is ASCII, the free
// memory on the local screen, the status line and the banner.
//
// A usage request or a start-up failure ends the process here (ProcessEnd).
#pragma once

#include <memory>

#include "config/connection_config.h"
#include "doorenv/line_choice.h"
#include "platform/connection.h"
#include "platform/status.h"
#include "session/session.h"
#include "session/terminal_detection.h"
#include "terminal/door_user.h"

namespace plim {

// The request for the caller's connection: an explicit Connection key of plim.ini wins;
// with "auto" the drop file's choice (DOOR32.SYS) decides, then the port's serial device,
// else standard input/output. Telnet framing: the Telnet key when set; else on for a
// DOOR32.SYS socket, and for standard input/output when `stdio_is_telnet` (the TOML host
// hands a native door the caller's raw telnet stream on its PTY).
ConnectionRequest LineRequest(const DoorUser& user, const LineChoice& line, const ConnectionConfig& config,
                              bool stdio_is_telnet = false);

// Whether the caller is on the door's own standard streams (a remote session on stdio), so
// standard error would reach the caller's screen.
bool CallerOnStandardStreams(Session& session);

// Opens the caller's line for a remote session; a line that cannot be made is the fatal
// ERROR.LOG entry "Cannot Initialize Comport!" (exit code 1).
void OpenCallerLine(Session& session);

// Asks about ANSI while the emulation is ASCII: Y turns ANSI on, N keeps ASCII, any other
// key runs the detection again after 5 seconds.
void AnsiQuestionLoop(Session& session);

// The caller's character set, once the emulation is settled: Charset=utf8 or cp437 of
// plim.ini, or with auto what the UTF-8 probe found (only for an ANSI-type terminal).
// Never UTF-8 for AVATAR (its attribute bytes) or a local session.
void UseCallerCharset(Session& session, const DetectionFindings& found);

// The caller's screen size for the status line and the pager: what the caller's terminal
// reported to the cursor probe (80x24 when it reported none); in a local session the size
// of the terminal the door runs in, when it has one.
void UseCallerScreenSize(Session& session, const DetectionFindings& found);

void StartDoor(Session& session);

}  // namespace plim
