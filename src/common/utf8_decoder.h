// Decoding UTF-8 one character at a time, as the Unicode standard prescribes for damaged
// input: a well-formed sequence gives its code point; an ill-formed one gives
// kReplacementCharacter and consumes its maximal subpart (the longest start of a valid
// sequence, at least one byte), so every byte is read once and decoding never stalls.
// Overlong forms, surrogates and values above U+10FFFF are ill-formed.
#pragma once

#include <cstddef>
#include <string_view>

namespace plim {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character that starts at `pos` (pos < text.size()); `pos` moves past the bytes read.
char32_t DecodeUtf8Character(std::string_view text, std::size_t& pos);

}  // namespace plim
