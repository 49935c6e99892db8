/*
 * Replaces brace tokens in a text in a single pass. The scanner copies plain characters through,
 * collects a token's name and width up to its closing brace, asks MacroValue for the text and then
 * justifies it. Inserted values are not scanned again, so a brace inside a user name starts no
 * token.
 */
#include "session/macros.h"

#include "common/strings.h"

namespace plim {
namespace {

std::string Cut(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, n));
}

}  // namespace

// Both pointers in `v` are dereferenced before the name is looked at, so they must be set even for
// {TIME}. On false, `*value` is left untouched.
bool MacroValue(std::string_view name, const MacroValues& v, std::string* value) {
  const DoorUser& u = *v.user;
  const NodeControl& n = *v.node;
  std::string r;
  if (name == "{TIME}")
    r = v.time_text;
  else if (name == "{DATE}")
    r = v.date_text;
  else if (name == "{NODE}")
    r = IntToStr(u.node);
  else if (name == "{BAUD}")
    r = IntToStr(u.baud);
  else if (name == "{EVENT}")
    r = IntToStr(u.minutes_to_event);
  else if (name == "{MINS}")
    r = IntToStr(u.seconds_left / 60);
  else if (name == "{PORT}")
    r = IntToStr(u.com_port);
  else if (name == "{SEC}")
    r = IntToStr(u.security_level);
  else if (name == "{BBS}")
    r = Cut(n.bbs_name, 40);
  else if (name == "{USER}")
    r = Cut(u.user_name, 40);
  else if (name == "{USER#}")
    r = IntToStr(u.record_number);
  else if (name == "{SYSOP}")
    r = n.sysop_first_name + " " + n.sysop_last_name;
  else if (name == "{UFIRST}")
    r = Cut(u.first_name, 20);
  else if (name == "{ULAST}")
    r = Cut(u.last_name, 20);
  else if (name == "{SFIRST}")
    r = Cut(n.sysop_first_name, 20);
  else if (name == "{SLAST}")
    r = Cut(n.sysop_last_name, 20);
  else if (name == "{PROG}")
    r = v.program_name;
  else if (name == "{ADDR}")
    r = Cut(n.port_base, 4);
  else if (name == "{IRQ}")
    r = IntToStr(n.irq);
  else if (name == "{SYSSEC}")
    r = IntToStr(n.sysop_level);
  else if (name == "{INSERT1}" || name == "{INSERT2}" || name == "{INSERT3}" || name == "{INSERT4}" ||
           name == "{INSERT5}")
    r.clear();  // nothing in the door fills the insert texts
  else
    return false;
  *value = std::move(r);
  return true;
}

std::string ExpandMacros(std::string_view s, const MacroValues& values) {
  enum class Justify { kNone, kRight, kLeft };
  std::string out;
  out.reserve(s.size());
  bool in_token = false;
  std::string name;  // collected characters, braces included, underscores left out
  // Counts every character of the token from "{" to "}": {USER_} is 7 wide.
  std::size_t width = 0;
  Justify justify = Justify::kNone;
  for (char c : s) {
    if (!in_token) {
      if (c == '{') {
        in_token = true;
        name = "{";
        width = 1;
        justify = Justify::kNone;
      } else {
        out += c;
      }
      continue;
    }
    ++width;
    // The last underscore decides the side: {_USER_} ends up left-justified, 8 wide.
    if (c == '_') {
      // Before the first name character: right; after it: left.
      justify = name.size() == 1 ? Justify::kRight : Justify::kLeft;
      continue;
    }
    // A second "{" inside a token is just another name character, so "{A{USER}" is looked up whole
    // and stays as written.
    name += c;
    if (c != '}') continue;
    in_token = false;
    std::string value;
    if (!MacroValue(name, values, &value)) value = name;
    if (justify == Justify::kRight) {
      // {____USER} is 10 wide, so "Joe User" gets 10 - 8 = 2 blanks; the size check keeps the
      // unsigned subtraction from wrapping.
      if (value.size() < width) value = std::string(width - value.size(), ' ') + value;
    } else if (justify == Justify::kLeft) {
      value = PadRight(value, ' ', width);
      // Cuts what padding left too long: {USER_} turns "Joe User" into "Joe Use".
      value.resize(width);
    }
    out += value;
  }
  // An unclosed token is neither looked up nor justified: "{US__" at the end gives "{US".
  if (in_token) out += name;
  return out;
}

// The result points at the user in `io` and at `node`, so it must not outlive them.
MacroValues CurrentMacroValues(const DoorIo& io, const NodeControl& node) {
  MacroValues v;
  v.time_text = io.TimeText();
  v.date_text = io.DateText();
  v.program_name = io.program_name();
  v.user = &io.user();
  v.node = &node;
  return v;
}

std::string ExpandMacros(std::string_view s, const DoorIo& io, const NodeControl& node) {
  return ExpandMacros(s, CurrentMacroValues(io, node));
}

}  // namespace plim
