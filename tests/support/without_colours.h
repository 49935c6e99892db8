// Door output as text: colour sequences taken out, for tests that look for words the door
// writes one coloured character at a time.
#pragma once

#include <string>
#include <string_view>

namespace plim::test {

// `s` without its colour sequences (ANSI ESC "[" digits and ";" "m";
// AVATAR 16 01 attr), so texts written one coloured character at a time read as text.
inline std::string WithoutColours(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x16' && i + 2 < s.size() && s[i + 1] == '\x01') {  // AVATAR attribute
      i += 2;
      continue;
    }
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
      if (j < s.size() && s[j] == 'm') {
        i = j;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace plim::test
