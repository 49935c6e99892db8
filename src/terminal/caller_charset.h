// The character set of the caller's terminal. The door's texts are CP437 (box and shade
// characters included); a UTF-8 terminal (most SSH and telnet clients today) shows those
// bytes as garbage, so for such a caller every screen byte 0x80-0xFF goes out as the UTF-8
// form of its CP437 glyph. Control characters and 0x7F stay as they are (they are CR, LF,
// ESC ... on the line, not glyphs). Transfers and packets never pass through here.
#pragma once

#include <string>
#include <string_view>

namespace plim {

enum class CallerCharset { kCp437, kUtf8 };

// `text` (CP437) as the caller's terminal takes it.
std::string ToCallerCharset(std::string_view text, CallerCharset charset);

// The UTF-8 probe: one character that is two bytes in UTF-8 (U+00E9) and so moves a UTF-8
// terminal's cursor one column, a CP437 or Latin-1 terminal's two.
inline constexpr const char kUtf8ProbeCharacter[] = "\xC3\xA9";

}  // namespace plim
