#include "common/utf8_decoder.h"

#include <cstdint>

namespace plim {

namespace {

bool IsContinuation(std::uint8_t b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

char32_t DecodeUtf8Character(std::string_view text, std::size_t& pos) {
  const auto byte_at = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte_at(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  // The range the second byte must lie in narrows for E0, ED, F0 and F4: that excludes
  // overlong forms, surrogates and code points above U+10FFFF at the first byte they show.
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++pos;
    return kReplacementCharacter;
  }
  char32_t cp = lead & (0x7F >> length);
  std::size_t i = pos + 1;
  for (std::size_t k = 1; k < length; ++k, ++i) {
    if (i >= text.size()) break;
    const std::uint8_t b = byte_at(i);
    const bool fits = k == 1 ? (b >= low && b <= high) : IsContinuation(b);
    if (!fits) break;
    cp = (cp << 6) | (b & 0x3F);
  }
  const bool complete = i == pos + length;
  pos = i;
  return complete ? cp : kReplacementCharacter;
}

}  // namespace plim
