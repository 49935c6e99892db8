// Showing text files to the caller: inline colour codes ({0}..{31} set the foreground;
// 16..31 are the colours of 0..15, background and blink kept) and the pager, which shows a
// file 21 lines at a time with macros expanded and the keys Q(uit) T(op) B(ottom)
// P(revious) M(ore)/Enter; ESC counts as Q. For MAX terminals the pager is drawn as the
// terminal's "Text Reader" window with five buttons (max_window.h).
//
// While a file is shown its lines are kept in the page buffer "text<node>.dat" in the
// file's directory: one 256-byte record per line (a length byte and up to 255 characters);
// the buffer is deleted whichever key ends the display.
#pragma once

#include <string>
#include <string_view>

#include "doorenv/node_control.h"
#include "terminal/door_io.h"

namespace plim {

// Lines a page holds on a 25-row screen; a taller or shorter caller's screen holds as many
// more or fewer (PagerLines).
inline constexpr int kPagerLines = 21;
int PagerLines(const DoorUser& user);
inline constexpr std::size_t kPageRecordSize = 256;

// Writes `s` to both sides; brace groups that are colour codes set the foreground, other
// brace groups are written as they are; an unclosed "{" at the end drops the rest.
void WriteWithColourCodes(DoorIo& io, std::string_view s, bool newline);

// The page buffer's name for `node`.
std::string PageBufferName(int node);

// Shows the file at `host_path` with the pager. A missing file is logged to ERROR.LOG as
// "Text File Not Found: " + path (level 6, not fatal) and nothing is shown.
void DisplayTextFile(DoorIo& io, const NodeControl& node, const std::string& host_path);

}  // namespace plim
