// The line editor behind every prompt: five flavours (proper case, as typed, capitals,
// numbers, hidden), insert/overwrite, movement keys in their local (#0 + scan code) and ANSI
// forms. Keys come from GetKey, so a garbage stream only ever yields ignored keys, text up to
// the line's length and bells - never a hang beyond waiting for keys, never an overrun.
#include <algorithm>
#include <cctype>

#include "common/strings.h"
#include "terminal/door_io.h"

namespace plim {
namespace {

constexpr char kHiddenMark = '\xFE';

enum class EditKey { kHome, kEnd, kLeft, kRight, kInsert, kDelete, kNone };

struct EditKeyForms {
  EditKey key;
  // A NUL and a scan code; the table gives the length 2 explicitly because a view built from the
  // bare literal would stop at the NUL.
  std::string_view local;
  std::string_view ansi;
};

// Looked up in this order, local forms first, then ANSI forms.
constexpr EditKeyForms kEditKeys[] = {
    {EditKey::kHome, std::string_view("\0G", 2), "\x1b[H"},
    {EditKey::kEnd, std::string_view("\0O", 2), "\x1b[K"},
    {EditKey::kLeft, std::string_view("\0K", 2), "\x1b[D"},
    {EditKey::kRight, std::string_view("\0M", 2), "\x1b[C"},
    {EditKey::kInsert, std::string_view("\0R", 2), "\x16"},
    {EditKey::kDelete, std::string_view("\0S", 2), "\x7f"},
};

EditKey LookUpEditKey(std::string_view seq) {
  for (const auto& k : kEditKeys)
    if (seq == k.local) return k.key;
  for (const auto& k : kEditKeys)
    if (seq == k.ansi) return k.key;
  return EditKey::kNone;
}

// Control codes pass so that Enter, backspace and the start of a movement key still reach the
// editor. The unsigned cast matters where char is signed: bytes from 0x80 up would be negative and
// pass as control codes.
bool IsNumberKey(char ch) {
  const auto b = static_cast<std::uint8_t>(ch);
  return b < 0x20 || (ch >= '0' && ch <= '9') || ch == '*' || ch == '+' || ch == '-' || ch == '/';
}

char Upper(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

}  // namespace

// Keeps the text in `s` and the cursor in `pos`, with 1 <= pos <= s.size() + 1; each branch must
// move the screen cursor in step with `pos`, since the screen is not redrawn as a whole. Only
// Enter ends the loop. With `echo` off the caller sees marks, but the returned text is the real
// one.
std::string DoorIo::EditLine(int maxlen, bool proper, bool echo, bool capital, bool numbers,
                             std::string_view initial) {
  // A negative length becomes 0, where each printable key just rings the bell. The initial text is
  // cut at 255 and not at `max`.
  const std::size_t max = static_cast<std::size_t>(std::clamp(maxlen, 0, 255));
  const bool ascii = user_.emulation == Emulation::kAscii;
  std::string s(initial.substr(0, std::min(initial.size(), std::size_t{255})));
  std::size_t pos = s.size() + 1;  // 1-based: before the character at pos
  bool insert = true;
  auto shown = [&](std::size_t from) {  // the text from position `from`, as the caller sees it
    const std::string rest = s.substr(from - 1);
    return echo ? rest : std::string(rest.size(), kHiddenMark);
  };
  // Other emulations get no text here: FieldPrompt has already drawn it and left the cursor behind
  // it.
  if (ascii && !s.empty()) OutText(s);

  for (;;) {
    char ch = GetKey();
    // Only the typed letter at the start or after a space is raised, so "joe user" gives "Joe
    // User" and later letters stay as typed. Testing pos == 1 first keeps s[pos - 2] from reading
    // before the text.
    if (proper && (pos == 1 || s[pos - 2] == ' ')) ch = Upper(ch);
    if (capital) ch = Upper(ch);
    if (numbers && !IsNumberKey(ch)) continue;
    if (ch == '\r') break;

    if (ch == '\b') {
      if (pos <= 1) continue;
      if (pos == s.size() + 1) {
        s.pop_back();
        OutText(std::string{'\b', fill_char()});
        --pos;
      } else {
        // Inside the text the tail is written one cell to the left, and the fill character covers
        // the cell it vacates. With "abcd" and pos 3, `b` goes, pos becomes 2 and "cd" plus the
        // fill character take three cells; the CursorLeft below then goes back 3 - 2 + 2 = 3.
        --pos;
        s.erase(pos - 1, 1);
        CursorLeft(1);
        if (echo && !ascii)
          OutText(s.substr(pos - 1) + fill_char());
        else
          OutText(std::string(s.size() - pos + 1, kHiddenMark) + fill_char());
      }
      if (ascii)
        SendRemote("\b");
      else
        CursorLeft(static_cast<int>(s.size() - pos + 1 + 1));
      continue;
    }

    if (ch == '\0' || ch == '\x16' || ch == '\x1b' || ch == '\x7f') {
      std::string seq;
      if (ch == '\0') {
        // A NUL from the caller is no local key: it matches nothing.
        seq = user_.last_key_local ? last_local_key() : std::string(1, '\0');
      } else if (ch == '\x1b') {
        // Both further keys are waited for without a time-out, so a lone Escape swallows the next
        // two keys. They bypass the number filter above, which would otherwise reject the "[" of
        // an arrow key.
        seq = "\x1b";
        seq += GetKey();
        seq += GetKey();
      } else if (ch == '\x16') {
        seq = "\x16";
        // This byte alone toggles insert. A key that follows within 250 ms joins the sequence,
        // which then matches nothing, and both are dropped.
        PauseOrKey(250);
        if (KeyWaiting()) seq += GetKey();
      } else {
        seq = "\x7f";
      }
      switch (LookUpEditKey(seq)) {
        case EditKey::kHome:
          if (pos > 1) CursorLeft(static_cast<int>(pos - 1));
          pos = 1;
          break;
        case EditKey::kEnd:
          if (s.size() + 1 > pos) CursorRight(static_cast<int>(s.size() - pos + 1));
          pos = s.size() + 1;
          break;
        case EditKey::kLeft:
          if (pos > 1) {
            --pos;
            CursorLeft(1);
          }
          break;
        case EditKey::kRight:
          if (pos <= s.size()) {
            ++pos;
            CursorRight(1);
          }
          break;
        case EditKey::kInsert:
          insert = !insert;
          break;
        case EditKey::kDelete:
          if (pos <= s.size()) {
            s.erase(pos - 1, 1);
            // The fill character wipes the old last cell. Deleting `b` from "abcd" at pos 2 writes
            // "cd" and the fill character, then moves back three cells to where it began.
            OutText(shown(pos) + fill_char());
            CursorLeft(static_cast<int>(s.size() - pos + 2));
          }
          break;
        case EditKey::kNone:
          break;
      }
      continue;
    }

    // A full line still accepts overwriting inside the text. With max 3 and "abc", overwrite at
    // pos 2 goes through, while insert mode or pos 4 rings the bell.
    if (s.size() >= max && (insert || pos == max + 1 || pos > s.size())) {
      OutText("\a");  // the line is full
      continue;
    }
    const std::string mark(1, echo ? ch : kHiddenMark);
    if (pos == s.size() + 1) {
      OutText(mark);
      s += ch;
      ++pos;
    } else if (!insert) {
      OutText(mark);
      s[pos - 1] = ch;
      ++pos;
    } else {
      s.insert(pos - 1, 1, ch);
      // The new character and the tail behind it are rewritten, then the cursor returns to just
      // after the new one: `b` put into "acd" at pos 2 writes "bcd" and moves back two.
      const std::string rest = shown(pos);
      OutText(rest);
      if (rest.size() > 1) CursorLeft(static_cast<int>(rest.size() - 1));
      ++pos;
    }
  }
  OutLine("");
  return s;
}

std::string DoorIo::PromptProper(int maxlen, std::string_view initial) {
  return EditLine(maxlen, true, true, false, false, initial);
}
std::string DoorIo::PromptNormal(int maxlen, std::string_view initial) {
  return EditLine(maxlen, false, true, false, false, initial);
}
std::string DoorIo::PromptCapital(int maxlen, std::string_view initial) {
  return EditLine(maxlen, false, true, true, false, initial);
}
std::string DoorIo::PromptNumber(int maxlen, std::string_view initial) {
  return EditLine(maxlen, false, true, false, true, initial);
}
std::string DoorIo::PromptHidden(int maxlen, std::string_view initial) {
  return EditLine(maxlen, false, false, false, false, initial);
}

std::string DoorIo::FieldPrompt(Field kind, int maxlen, std::string_view initial) {
  // The first text cell, one past the bracket: with the cursor at column 10 the text starts at 11,
  // and an initial "Joe" puts the cursor at 14, matching EditLine's starting pos of 4.
  const int x0 = console_.cursor_x() + 1;
  const int y0 = console_.cursor_y();
  // Cells that EditLine erases must look like the field's padding. The setting stays in force
  // after the return.
  set_fill_char('_');
  SetColor(colours().field_bracket_fg, colours().box_bg);
  OutChar('[');
  SetColor(colours().field_text_fg, colours().field_text_bg);
  std::string shown;
  // A hidden field leaves `shown` empty, so its initial text is not drawn here.
  if (kind == Field::kCapital)
    shown = UpperCase(initial);
  else if (kind != Field::kHidden)
    shown = std::string(initial);
  OutText(PadRight(shown, '_', static_cast<std::size_t>(std::clamp(maxlen, 0, 255))));
  SetColor(colours().field_bracket_fg, colours().box_bg);
  OutChar(']');
  GotoXY(x0 + static_cast<int>(initial.size()), y0);
  // Drawing the closing bracket changed the colours; typed text needs the field's own again.
  SetColor(colours().field_text_fg, colours().field_text_bg);
  std::string result;
  switch (kind) {
    case Field::kProper:
      result = PromptProper(maxlen, initial);
      break;
    case Field::kNormal:
      result = PromptNormal(maxlen, initial);
      break;
    case Field::kNumber:
      result = PromptNumber(maxlen, initial);
      break;
    case Field::kCapital:
      result = PromptCapital(maxlen, initial);
      break;
    case Field::kHidden:
      result = PromptHidden(maxlen, initial);
      break;
  }
  SetColor(7, 0);
  return result;
}

std::string DoorIo::FieldPromptProper(int maxlen, std::string_view initial) {
  return FieldPrompt(Field::kProper, maxlen, initial);
}
std::string DoorIo::FieldPromptNormal(int maxlen, std::string_view initial) {
  return FieldPrompt(Field::kNormal, maxlen, initial);
}
std::string DoorIo::FieldPromptNumber(int maxlen, std::string_view initial) {
  return FieldPrompt(Field::kNumber, maxlen, initial);
}
std::string DoorIo::FieldPromptCapital(int maxlen, std::string_view initial) {
  return FieldPrompt(Field::kCapital, maxlen, initial);
}
std::string DoorIo::FieldPromptHidden(int maxlen, std::string_view initial) {
  return FieldPrompt(Field::kHidden, maxlen, initial);
}

}  // namespace plim
