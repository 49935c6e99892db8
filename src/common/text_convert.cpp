/*
 * Converts between raw header bytes, text and numbers without relying on a terminator or on
 * well-formed input. The wider hexadecimal forms are put together from HexByte, high part first,
 * and TextToInt strips spaces before handing over to ParseDecimal, which does the range checking.
 */
#include "common/text_convert.h"

#include <cstring>
#include <limits>

namespace plim {

std::string FieldToString(const std::uint8_t* field, std::size_t max_len) {
  // The search stops at max_len, so a field filled to its last byte needs no NUL.
  const void* nul = std::memchr(field, 0, max_len);
  const std::size_t n =
      nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - field) : max_len;
  return std::string(reinterpret_cast<const char*>(field), n);
}

void StringToField(std::string_view s, std::size_t max_len, std::uint8_t* field) {
  if (max_len == 0) return;
  // One byte is kept for the NUL: in a field of 8, seven characters fit whole and an eighth is
  // dropped.
  std::size_t n = s.size() < max_len ? s.size() : max_len - 1;
  for (std::size_t i = 0; i < n; ++i) field[i] = static_cast<std::uint8_t>(s[i]);
  field[n] = 0;
}

std::size_t LastCharPos(char ch, std::string_view s) {
  std::size_t at = s.rfind(ch);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string HexByte(std::uint8_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The braces make a two-character string; parentheses would mean a repeat count and a character.
  return std::string{kDigits[v >> 4], kDigits[v & 0x0F]};
}

std::string HexWord(std::uint16_t v) {
  return HexByte(static_cast<std::uint8_t>(v >> 8)) + HexByte(static_cast<std::uint8_t>(v & 0xFF));
}

std::string HexLong(std::uint32_t v) {
  return HexWord(static_cast<std::uint16_t>(v >> 16)) + HexWord(static_cast<std::uint16_t>(v & 0xFFFF));
}

std::string NthWord(std::size_t n, std::string_view text) {
  auto is_sep = [](char c) { return c == ' ' || c == '\t' || c == ';'; };
  std::size_t i = 0, count = 0;
  while (i < text.size()) {
    while (i < text.size() && is_sep(text[i])) ++i;
    if (i >= text.size()) break;
    std::size_t begin = i;
    while (i < text.size() && !is_sep(text[i])) ++i;
    // count is at least 1 here, so n = 0 matches no word and gives an empty result.
    if (++count == n) {
      std::string word(text.substr(begin, i - begin));
      if (begin > 0 && text[begin - 1] == ';') word.insert(0, 1, ';');
      return word;
    }
  }
  return {};
}

bool ParseDecimal(std::string_view text, std::int32_t* out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Checked after each digit, so value cannot overflow 64 bits however long the text is. The
    // extra 1 lets 2147483648 through until the sign is applied: "-2147483648" is accepted, while
    // the test below refuses "2147483648".
    if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return false;
  *out = static_cast<std::int32_t>(value);
  return true;
}

std::int32_t TextToInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::int32_t v = 0;
  return ParseDecimal(text, &v) ? v : 0;
}

}  // namespace plim
