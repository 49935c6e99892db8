// The stand-ins of characters that code page 437 lacks, for message texts converted into
// it: accented Latin letters lose their accents (Ł -> L, ő -> o), Cyrillic and Greek are
// transliterated to Latin letters (Ж -> Zh, Щ -> Shch, λ -> l), typographic quotes, dashes,
// spaces and the like become their ASCII forms (“ -> ", — -> --, … -> ...), fullwidth forms
// their ASCII letters, and a few characters that are the same as a CP437 glyph under
// another code point become that glyph (Greek beta -> 0xE1, the ohm sign -> 0xEA).
// Combining accents and invisible characters (zero-width space, soft hyphen, byte-order
// mark) are dropped. Characters CP437 has are not listed here (see cp437_encoder.h).
#pragma once

#include <optional>
#include <string_view>

namespace plim {

// The CP437 bytes that stand for `cp` (possibly empty: the character is dropped); nullopt
// when there is no stand-in (the encoder writes '?'). A capital transliterated to more
// than one letter is given in title case ("Zh", "Shch"); the encoder upper-cases it inside
// a word of capitals.
std::optional<std::string_view> Cp437Fallback(char32_t cp);

}  // namespace plim
