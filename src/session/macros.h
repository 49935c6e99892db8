// Macros: the {USER}, {MINS} ... placeholders of text files and log lines.
//
// A token is "{" name "}" with optional underscores inside the braces. Underscores right
// after "{" ask for right justification, underscores after the first name character for
// left justification; the field width is the whole token's length, braces and underscores
// included. Right justification pads on the left and never cuts; left justification pads
// on the right and cuts to the width. An unknown name stays as written (without its
// underscores) and is justified the same way. A text ending inside a token keeps what was
// collected of it.
//   {USER} -> "Joe User"   {USER______} -> "Joe User    "   {____USER} -> "  Joe User"
//   {USER_} -> "Joe Use"   {__FOO} -> "  {FOO}"
#pragma once

#include <string>
#include <string_view>

#include "doorenv/node_control.h"
#include "terminal/door_io.h"
#include "terminal/door_user.h"

namespace plim {

// The values the macros stand for.
struct MacroValues {
  std::string time_text;     // {TIME}, e.g. " 9:05pm"
  std::string date_text;     // {DATE}, MM/DD/YY
  std::string program_name;  // {PROG}
  const DoorUser* user = nullptr;
  const NodeControl* node = nullptr;
};

// The value of a macro name (braces included, upper case, no underscores); false when the
// name is not a macro.
bool MacroValue(std::string_view name, const MacroValues& values, std::string* value);

std::string ExpandMacros(std::string_view s, const MacroValues& values);

// The values of this moment from the door I/O object and the node control record.
MacroValues CurrentMacroValues(const DoorIo& io, const NodeControl& node);

// ExpandMacros with the values of the moment (the terminal's macro hook).
std::string ExpandMacros(std::string_view s, const DoorIo& io, const NodeControl& node);

}  // namespace plim
