// The sysop's function keys on the local keyboard, and the local status and help lines.
#include <algorithm>

#include "common/strings.h"
#include "platform/free_memory.h"
#include "platform/process_end.h"
#include "terminal/door_io.h"

namespace plim {

// The cases are offsets from scan::kF1, so they rely on consecutive scan codes for F1 to F9. The
// F9 and F10 cases end in EndProcess without a break: that call must not return, or F9 would run
// on into the F10 case and hang up as well.
void DoorIo::SysopKey(std::uint8_t scan_code) {
  switch (scan_code) {
    case scan::kF1:
      ToggleHelpLine();
      break;
    case scan::kF1 + 1:  // F2: shell
      // Both limits are off before the hook is called, so code that consults these flags while the
      // sysop is in the shell sees neither limit in force.
      user_.time_limit_on = false;
      user_.inactivity_on = false;
      LogLine("SysOp Shelling Out To The System Shell");
      if (sysop_hooks_.shell) {
        sysop_hooks_.shell();
        RequestRedraw();
      }
      LogLine("SysOp Returned From The System Shell");
      user_.time_limit_on = true;
      user_.inactivity_on = true;
      break;
    case scan::kF1 + 2:  // F3: chat
      // F3 pressed while a chat is already running is ignored, so the chat hook is not entered a
      // second time from inside itself.
      if (!in_chat_) {
        LogLine("SysOp Chatting With Caller");
        if (sysop_hooks_.chat) {
          sysop_hooks_.chat();
          RequestRedraw();
        }
      }
      break;
    case scan::kF1 + 4:  // F5
      LogLine("SysOp Removing 5 Minutes Online Time");
      user_.seconds_left -= 300;
      // The count must not stay negative: with 200 seconds left the subtraction gives -100, which
      // becomes 1.
      if (user_.seconds_left < 0) user_.seconds_left = 1;
      // The minutes have to be recomputed first, because ShowMinutesLeft prints minutes_left and
      // not the seconds just changed.
      user_.MinutesFromSeconds();
      ShowMinutesLeft();
      break;
    case scan::kF1 + 5:  // F6
      LogLine("SysOp Adding 5 Minutes Online Time");
      // The total is capped at one day: 86300 seconds plus 300 would be 86600 and is stored as
      // 86400.
      user_.seconds_left = std::min(user_.seconds_left + 300, 86400);
      user_.MinutesFromSeconds();
      ShowMinutesLeft();
      break;
    case scan::kF1 + 6:  // F7
      if (user_.status_line_on)
        RemoveStatusLine();
      else
        DrawStatusLine();
      break;
    case scan::kF1 + 8:  // F9: eject
      LogLine("SysOp Ejected Caller From The Program");
      OutLine("");
      OutLine("The SysOp has ended your time in this door. Returning you to the BBS...");
      user_.exit_code = 0;
      EndProcess(0, "sysop eject");
    case scan::kF10:
      LogLine("SysOp Dropping Carrier On Caller");
      if (!user_.local_mode) HangUp();
      user_.exit_code = 0;
      EndProcess(0, "sysop drop");
    default:  // F4, F8, Alt+F1..F10: nothing
      break;
  }
}

// The minutes go into the status line's right end (over "Port: ... (F1 : Help)"), where
// the next status line drawn replaces them: on the row above they were left standing on the
// caller's mirrored screen.
void DoorIo::ShowMinutesLeft() {
  // With the flag off, the bottom row holds the help line or the caller's own text, which must not
  // be overwritten.
  if (!user_.status_line_on) return;
  const int row = user_.screen_rows;
  // Columns 60 to 80 are blanked first, so that a shorter number leaves no digits of a longer one
  // or of the port field behind.
  console_.WriteAt(60, row, 0x1F, std::string(21, ' '));
  console_.WriteAt(60, row, 0x1B, "Minutes Left: " + IntToStr(user_.minutes_left));
  console_.Flush();
}

// Reserves the bottom row by ending the scrolling window one row above it, so that the caller's
// output does not scroll the line away. On a 25-row screen the window becomes rows 1 to 24. The
// cursor is saved first and put back last, since the caller's output continues from there.
void DoorIo::DrawStatusLine() {
  const int x = console_.cursor_x(), y = console_.cursor_y();
  const int row = user_.screen_rows;
  user_.status_line_on = true;
  user_.window_bottom = static_cast<std::uint8_t>(row - 1);
  console_.SetWindow(1, row - 1);
  console_.WriteAt(1, row, 0x1F, std::string(static_cast<std::size_t>(console_.columns()), ' '));
  console_.WriteAt(2, row, 0x1F, "User:");
  console_.WriteAt(8, row, 0x1B, user_.user_name);
  console_.WriteAt(28, row, 0x1F, "BPS:");
  console_.WriteAt(33, row, 0x1B, IntToStr(user_.baud));
  console_.WriteAt(39, row, 0x1F, "Node:");
  console_.WriteAt(45, row, 0x1B, IntToStr(user_.node));
  console_.WriteAt(49, row, 0x1F, "Sec:");
  console_.WriteAt(54, row, 0x1B, IntToStr(user_.security_level));
  console_.WriteAt(60, row, 0x1F, "Port:");
  console_.WriteAt(66, row, 0x1B, IntToStr(user_.com_port));
  console_.WriteAt(69, row, 0x1E, "(F1 : Help)");
  console_.GotoXY(x, y);
  console_.Flush();
}

void DoorIo::SetScreenSize(int columns, int rows) {
  console_.Resize(columns, rows);
  // The row count is read back from the console instead of taken from the argument, so it matches
  // what Resize really set. The window then covers the full height, as it does without a status
  // line.
  user_.screen_rows = static_cast<std::uint8_t>(console_.rows());
  user_.window_bottom = user_.screen_rows;
}

// Reverses DrawStatusLine: the window gets the bottom row back, the row is blanked in the normal
// attribute, and the cursor returns to where the caller's output left it.
void DoorIo::RemoveStatusLine() {
  const int x = console_.cursor_x(), y = console_.cursor_y();
  const int row = user_.screen_rows;
  user_.status_line_on = false;
  user_.window_bottom = static_cast<std::uint8_t>(row);
  console_.SetWindow(1, row);
  console_.WriteAt(1, row, 0x07, std::string(static_cast<std::size_t>(console_.columns()), ' '));
  console_.GotoXY(x, y);
  console_.Flush();
}

void DoorIo::ToggleHelpLine() {
  const int row = user_.screen_rows;
  if (user_.status_line_on) {
    // Only the flag changes here. The window keeps the short height DrawStatusLine gave it, so the
    // bottom row stays reserved for the help text, and the next F1 or F7 finds the flag off and
    // draws the status line again.
    user_.status_line_on = false;
    struct Pair {
      int label_x;
      const char* label;
      int text_x;
      const char* text;
    };
    static constexpr Pair kPairs[] = {{2, "F1:", 5, "Toggle"},   {12, "F2:", 15, "Shell"},
                                      {21, "F3:", 24, "Chat"},   {29, "F4:", 32, "     "},
                                      {42, "F5:", 45, "-5 Min"}, {52, "F6:", 55, "+5 Min"},
                                      {62, "F9:", 65, "Eject"},  {71, "F10:", 75, "Drop"}};
    console_.WriteAt(1, row, 0x1F, std::string(static_cast<std::size_t>(console_.columns()), ' '));
    for (const Pair& p : kPairs) {
      console_.WriteAt(p.label_x, row, 0x1F, p.label);
      console_.WriteAt(p.text_x, row, 0x1B, p.text);
    }
  } else {
    DrawStatusLine();
  }
  // This is written for both lines, on the row above the bottom one.
  WriteLocalAt(61, user_.screen_rows - 1, 0x08, AvailableMemoryText(FreeHeapBytes()));
}

}  // namespace plim
