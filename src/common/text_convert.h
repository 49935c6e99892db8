// Fixed-form text conversions shared by the message bases and the reply importers:
// fixed-width NUL-terminated header fields <-> strings, hexadecimal texts, word extraction
// from kludge lines and lenient number parsing. Pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plim {

// The first max_len bytes of a fixed field, cut at the first NUL.
std::string FieldToString(const std::uint8_t* field, std::size_t max_len);

// Stores s in a field of max_len bytes: s and one NUL when s is shorter than max_len,
// else its first max_len - 1 characters and a NUL. Bytes after the NUL are left alone.
// Nothing is written when max_len is 0.
void StringToField(std::string_view s, std::size_t max_len, std::uint8_t* field);

// 1-based position of the last ch in s; 0 when absent.
std::size_t LastCharPos(char ch, std::string_view s);

// Upper-case hexadecimal, most significant digit first: 2, 4 and 8 digits.
std::string HexByte(std::uint8_t v);
std::string HexWord(std::uint16_t v);
std::string HexLong(std::uint32_t v);  // HexLong(255) == "000000FF"

// The n-th (from 1) word of text; words are runs of characters other than blank, tab and
// ';'. A word right after a ';' keeps it: NthWord(2, "a;b") == ";b". Empty when absent.
std::string NthWord(std::size_t n, std::string_view text);

// Blanks at both ends removed, then a signed decimal number (optional + or -); 0 when the
// text is not a number or does not fit in 32 bits.
std::int32_t TextToInt(std::string_view text);

// Parses an optional sign and decimal digits filling the whole text (no blanks); false
// when it is not such a number or does not fit in 32 bits.
bool ParseDecimal(std::string_view text, std::int32_t* out);

}  // namespace plim
