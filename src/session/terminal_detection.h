// Terminal detection: at start-up the door asks the caller's terminal what it can do
// instead of trusting the drop file. It sends probes (in black on black, to both sides),
// watches for answers, sets the emulation, asks an ANSI terminal for its screen length and
// reports each finding as a line of the start-up display.
//
//   RIP probe              ESC "[!"                       any answer: RIP
//   MAX probe (after RIP)  FF "~" 7F FF                   any answer: MAX
//   AVATAR/ANSI probe      16 08 02 "F" ESC "[6n"         "7" in the answer: AVATAR,
//                                                         "[": ANSI
//   screen length          ESC "[6n"                      ESC "[" rows ";" cols "R"
// Nothing answers: ASCII. A local session sends no probes and is ANSI with 24 rows.
// Waits count 10 ms pauses on the door's clock.
#pragma once

#include <string>

#include "terminal/door_io.h"

namespace plim {

inline constexpr const char kRipProbe[] = "\x1b[!";
inline constexpr const char kMaxProbe[] = "\xff~\x7f\xff";
inline constexpr const char kAvatarAnsiProbe[] = "\x16\x08\x02" "F\x1b[6n";
inline constexpr const char kScreenLengthProbe[] = "\x1b[6n";

struct DetectionFindings {
  bool rip = false, max = false, avatar = false, ansi = false;
  int screen_rows = 0;  // reported length (24 when the answer did not read, 25 for ASCII/MAX)
};

// The rows of an ANSI cursor report: the number between its third character and the first
// ";"; 24 when that is not a number.
int ScreenRowsFromReport(const std::string& report);

// Probes the terminal, sets user().emulation and writes the report lines.
DetectionFindings DetectTerminal(DoorIo& io);

}  // namespace plim
