// Text helpers for reading what the door sent: ANSI sequences removed, bytes made printable.
#pragma once

#include <cstdio>
#include <string>

namespace plim::test {

// The text without ESC [ ... <letter> sequences.
inline std::string StripAnsi(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < s.size() && !((s[j] >= 'A' && s[j] <= 'Z') || (s[j] >= 'a' && s[j] <= 'z'))) ++j;
      i = j;
      continue;
    }
    out += s[i];
  }
  return out;
}

// The last `max` bytes of `s` with control and high bytes as \xNN, for failure messages.
inline std::string Printable(const std::string& s, std::size_t max = 3000) {
  std::string tail = s.size() > max ? s.substr(s.size() - max) : s;
  std::string out;
  for (unsigned char c : tail) {
    if (c == '\n' || (c >= 0x20 && c < 0x7f)) {
      out += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      out += b;
    }
  }
  return out;
}

}  // namespace plim::test
