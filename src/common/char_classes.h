// Classes of the bytes of the door's texts (CP437): blanks between words, and the control
// characters that never belong in a name, a subject or a line shown in the log.
#pragma once

namespace plim {

inline constexpr bool IsBlankChar(char c) {
  return c == ' ' || c == '\t';
}

// 0x00..0x1F and DEL.
inline constexpr bool IsControlChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

}  // namespace plim
