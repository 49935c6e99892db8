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
//   UTF-8 (when asked)     CR, U+00E9 in UTF-8, ESC "[6n" column 2: a UTF-8 terminal
//                                                         (the two bytes made one glyph)
// Nothing answers: ASCII. A local session sends no probes and is ANSI with 24 rows.
// Waits count 10 ms pauses on the door's clock.
#pragma once

#include <string>

#include "terminal/door_io.h"

namespace plim {

inline constexpr const char kRipProbe[] = "\x1b[!";
inline constexpr const char kMaxProbe[] = "\xff~\x7f\xff";
inline constexpr const char kAvatarAnsiProbe[] =
    "\x16\x08\x02"
    "F\x1b[6n";
inline constexpr const char kScreenLengthProbe[] = "\x1b[6n";

struct DetectionFindings {
  bool rip = false, max = false, avatar = false, ansi = false;
  int screen_rows = 0;     // reported length (24 when the answer did not read, 25 for ASCII/MAX)
  int screen_columns = 0;  // reported width (0 when the terminal reported none)
  bool utf8 = false;       // the UTF-8 probe moved the cursor one column
};

// The rows of an ANSI cursor report: the number between its third character and the first
// ";"; 24 when that is not a number.
int ScreenRowsFromReport(const std::string& report);
// The column of an ANSI cursor report (the number between ";" and "R"); 0 when there is
// none.
int ColumnFromReport(const std::string& report);

// Probes the terminal, sets user().emulation and writes the report lines. With
// `probe_utf8`, a terminal that answered the cursor probes (and is not AVATAR, whose
// attribute bytes are no text) is also asked whether it is UTF-8.
DetectionFindings DetectTerminal(DoorIo& io, bool probe_utf8 = false);

}  // namespace plim
