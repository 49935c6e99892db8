// Unicode to code page 437, for message texts that arrive in another character set.
// A character CP437 has becomes its byte: printable ASCII is itself, 0x80..0xFF are the
// PC's glyphs as the local console draws them (one table, platform/console_renderer.h);
// the control characters U+0000..U+001F and U+007F stay the control bytes they are in a
// message text (CR, LF, ^A), never the screen glyphs CP437 shows for those bytes. Any
// other character becomes its stand-in (cp437_fallback.h) or '?'. U+008D stays 0x8D, the
// FidoNet soft line end, so a text's line structure survives the conversion; i grave,
// whose CP437 byte is that one too, is written as 'i' (a 0x8D is dropped wherever a text
// is read).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plim {

// The CP437 byte that is the character `cp`; nullopt when CP437 lacks it.
std::optional<std::uint8_t> Cp437ByteOf(char32_t cp);

// Appends `text` to `out` in CP437, one or more bytes per character (none for a dropped
// one). A capital whose stand-in has several letters is written all in capitals when the
// next letter is a capital, or when no letter follows and the previous one is a capital
// ("ЖУК" -> "ZHUK", "Жук" -> "Zhuk").
void AppendAsCp437(std::u32string_view text, std::string& out);

}  // namespace plim
