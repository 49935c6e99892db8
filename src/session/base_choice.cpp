/*
 * Lets the caller page through the message areas, tag the ones he wants and move his last-read
 * pointers. ChooseBases and ResetMessages both loop: ShowAreaPage draws from `first`, one key is
 * taken, the choice is carried out, and the page is drawn again unless the screen is left, so a
 * changed tag shows on the next drawing. The tags live in caller_settings, which both screens
 * change. Drawing a page loads one area after another, so ResetMessages opens the chosen area
 * before IsDivisionArea and ResetOneArea look at the current one.
 */
#include "session/base_choice.h"

#include "common/strings.h"

namespace plim {
namespace {

char UpperKey(DoorIo& io) {
  return UpperCase(std::string(1, io.GetKey()))[0];
}

// An empty string is not a number; this is what drops the empty items of a list such as "3,,5".
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A decimal value of at most 9 digits, or -1.
int DecimalValue(std::string_view s) {
  // Nine digits give at most 999999999, which still fits a 32-bit int; a tenth could overflow the
  // sum below.
  if (!AllDigits(s) || s.size() > 9) return -1;
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// Answers for the current area, so the area in question must have been opened first.
bool IsDivisionArea(Session& s) {
  return s.bbs.areas.current().IsDivision();
}

}  // namespace

int NextAreaPage(int first, int area_count) {
  int next = first + kAreasPerPage;
  // With 20 areas the starts run 1, 16, 4, 19, 4: 16 + 15 = 31 passes 20, so 20 - 16 = 4 is taken.
  // With 10 areas that would be -6, and the next line makes it 1.
  if (next > area_count) next = area_count - 16;
  if (next < 1) next = 1;
  return next;
}

void ShowAreaPage(Session& s, std::string_view title, int first) {
  DoorIo& io = s.io;
  const bool debug = s.config.debug;
  io.SetColor(9, 0);
  io.ClearScreen();
  io.DrawBox(2, 2, 78, 24, title);
  io.GotoXY(4, 4);
  io.SetColor(15, 1);
  const int count = s.bbs.areas.AreaCount();
  int shown = 0;
  // `n` counts areas and `shown` counts lines, so a skipped area does not use up the page. With
  // areas 3 and 5 not granted, the page from 1 reaches area 17, and the next page starts at 16 all
  // the same.
  for (int n = std::max(first, 1); n <= count && shown < kAreasPerPage; ++n) {
    const auto area = static_cast<std::uint16_t>(n);
    if (!s.bbs.areas.LoadArea(area)) continue;
    const AreaInfo info = s.bbs.areas.current();
    if (!s.CallerHasAccess(area)) continue;
    ++shown;
    io.GotoXY(4, s.console().cursor_y());
    io.OutText(PadRight(IntToStr(n), ' ', 4));
    io.OutText(PadRight(UpperCase(info.description), ' ', 35));
    // Each row must end with exactly one OutLine. Outside debug mode the branches here end it,
    // with a check mark (0xFB in the PC character set) or nothing; in debug mode the access text
    // below does.
    if (s.caller_settings.IsTagged(n)) {
      if (debug)
        io.OutText("TAG");
      else
        io.OutLine("\xFB");
    } else if (!debug) {
      io.OutLine("");
    }
    if (debug) io.OutLine(" {debug}---" + info.access.substr(0, 15));
  }
}

void SelectAllBases(Session& s) {
  const int count = s.bbs.areas.AreaCount();
  // Tags are only added here: an area the caller may not use keeps the tag it had. The second
  // limit keeps the number within kTaggedAreaCount.
  for (int n = 1; n <= count && n <= kTaggedAreaCount; ++n) {
    if (s.CallerHasAccess(static_cast<std::uint16_t>(n))) s.caller_settings.SetTagged(n, true);
  }
}

void DeselectAllBases(Session& s) {
  const int count = s.bbs.areas.AreaCount();
  for (int n = 1; n <= count; ++n) s.caller_settings.SetTagged(n, false);
}

void ToggleAreaList(Session& s, std::string_view list) {
  const int count = s.bbs.areas.AreaCount();
  std::size_t start = 0;
  // The bound includes size(), so the item after the last comma is looked at too, even when it is
  // empty. "3,17,x,3" toggles 3 and 17, skips x, and toggles 3 back; in "3, 5" the blank makes the
  // second item no number.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const int n = DecimalValue(list.substr(start, comma - start));
    if (n > 0 && n <= count) {
      // Access is tested only for setting a tag, so a caller who has lost an area can still take
      // its tag off.
      if (s.caller_settings.IsTagged(n)) {
        s.caller_settings.SetTagged(n, false);
      } else if (s.CallerHasAccess(static_cast<std::uint16_t>(n))) {
        s.caller_settings.SetTagged(n, true);
      }
    }
    start = comma + 1;
  }
}

void ChooseBases(Session& s) {
  DoorIo& io = s.io;
  int first = 1;
  for (;;) {
    ShowAreaPage(s, "Choosing Message Bases", first);
    io.SetBackground(1);
    io.SetForeground(10);
    io.GotoXY(4, s.console().cursor_y());
    io.OutLine("Enter Area numbers, separated by COMMAS");
    io.GotoXY(4, s.console().cursor_y());
    io.SetForeground(11);
    io.OutLine("(C)ontinue List (S)elect All (D)eselect All (Q)uit ");
    const int y = s.console().cursor_y();
    io.GotoXY(4, y);
    io.SetBackground(7);
    io.OutText(std::string(70, ' '));
    io.GotoXY(4, y);
    char key = 0;
    for (;;) {
      key = UpperKey(io);
      if (key == '\r' || (key >= '0' && key <= '9') || key == 'C' || key == 'D' || key == 'Q' || key == 'S')
        break;
    }
    io.OutText(std::string(1, key));
    if (key == 'Q') break;
    if (key == 'D') {
      DeselectAllBases(s);
    } else if (key == 'S') {
      SelectAllBases(s);
    } else if (key == '\r' || key == 'C') {
      first = NextAreaPage(first, s.bbs.areas.AreaCount());
    } else {
      // The key already read is the first digit of the list, so it is put back in front: 1
      // followed by "2,7" gives "12,7".
      const std::string rest = io.PromptProper(70, "");
      ToggleAreaList(s, (std::string(1, key) + rest).substr(0, 75));
    }
  }
  io.SetBackground(0);
}

int ResetAreaNumber(std::string_view text) {
  text = text.substr(0, 5);
  while (!text.empty()) {
    // Drops one character at a time from the end until a number is left: "7,9" becomes "7," and
    // then 7, while "x" runs out and gives 0.
    const int n = DecimalValue(text);
    if (n >= 0) return n;
    text.remove_suffix(1);
  }
  return 0;
}

bool ResetOneArea(Session& s) {
  DoorIo& io = s.io;
  CurrentArea& area = s.area();
  io.ClearScreen();
  io.DrawBox(4, 4, 78, 15, "       Setting Options");
  io.SetColor(14, 1);
  const std::uint32_t count = area.current_msg_count();
  io.GotoXY(6, 7);
  io.OutLine(CountText(count, "message") + " on " + s.bbs.areas.current().description);
  io.GotoXY(6, 8);
  io.OutLine("Press ENTER alone to Reset to Highest Number");
  io.GotoXY(6, 9);
  io.OutText("Which Number (Q=Quit): ");
  const std::string answer = io.PromptCapital(6, "");
  // True stops the caller's whole round of areas; false only means this area is finished, whether
  // or not the pointer moved.
  if (answer.find('Q') != std::string::npos) return true;
  // With no messages in the area there is no ordinal to look for, so an answer without Q acts like
  // Enter.
  if (answer.empty() || count == 0) {
    area.SetCallerLastRead(area.hi_num(), s.config.set_last_read);
    return false;
  }
  const int n = DecimalValue(answer);
  if (n < 0 || static_cast<std::uint32_t>(n) > count) return false;
  MessageBase* base = area.base();
  if (base == nullptr) return false;
  // Ordinals and message numbers can differ, so the base is walked from its start: with messages
  // 5, 8 and 12, the answer 2 stores 8. If no ordinal matches, the pointer stays as it was.
  base->SeekFirst(1);
  while (base->SeekFound() && base->GetMsgOrdinal() != static_cast<std::uint32_t>(n)) base->SeekNext();
  if (base->SeekFound()) area.SetCallerLastRead(base->GetMsgNum(), s.config.set_last_read);
  return false;
}

void ResetMessages(Session& s) {
  DoorIo& io = s.io;
  io.LogLine("Reset messages");
  int first = 1;
  for (;;) {
    io.OutLine("");
    io.OutLine("");
    ShowAreaPage(s, "Resetting last-read Pointers", first);
    io.DrawButton(4, s.console().cursor_y() + 1, 'D', "efault Bases  or Base #");
    // The place after the first button is kept because the next two buttons move the cursor; the
    // typed key is to appear here.
    const int x = s.console().cursor_x(), y = s.console().cursor_y();
    io.DrawButton(x + 6, y - 1, ' ', "Enter for More");
    io.DrawButton(s.console().cursor_x() + 9, s.console().cursor_y() - 1, 'Q', "uit");
    io.GotoXY(x, y - 1);
    char key = 0;
    for (;;) {
      key = UpperKey(io);
      if (key == '\r' || (key >= '1' && key <= '9') || key == 'D' || key == 'Q') break;
    }
    io.OutText(std::string(1, key));
    const int count = s.bbs.areas.AreaCount();
    if (key == 'Q') return;
    if (key == '\r') {
      first = NextAreaPage(first, count);
      continue;
    }
    if (key == 'D') {
      // Goes through the tagged areas the caller may still use, passing over divisions without a
      // question. Q at one of them ends the round, and the screen is left either way.
      for (int n = 1; n <= count; ++n) {
        const auto number = static_cast<std::uint16_t>(n);
        if (!s.caller_settings.IsTagged(n) || !s.CallerHasAccess(number)) continue;
        s.area().OpenArea(static_cast<std::int16_t>(n));
        if (!IsDivisionArea(s) && ResetOneArea(s)) break;
      }
      return;
    }
    const std::string text = std::string(1, key) + io.PromptNormal(3, "");
    const int n = ResetAreaNumber(text);
    if (n > 0 && n <= count && s.CallerHasAccess(static_cast<std::uint16_t>(n))) {
      // The tag is set before the pointer is asked for, so it stays even when the caller then
      // answers Q.
      if (!s.caller_settings.IsTagged(n)) {
        io.LogLine("Tagging NEW area.");
        s.caller_settings.SetTagged(n, true);
      }
      s.area().OpenArea(static_cast<std::int16_t>(n));
      if (!IsDivisionArea(s) && ResetOneArea(s)) return;
    }
  }
}

}  // namespace plim
