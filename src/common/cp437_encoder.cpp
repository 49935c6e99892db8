#include "common/cp437_encoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/cp437_fallback.h"
#include "common/utf8_decoder.h"
#include "platform/console_renderer.h"

namespace plim {

namespace {

constexpr char32_t kSoftLineEnd = 0x8D;
// CP437 has i grave at 0x8D, the byte of the soft line end, which the packet writers and
// every reader of a message text drop: written as its letter, it would vanish.
constexpr char32_t kGraveI = 0x00EC;

// (code point, byte) of CP437's 0x80..0xFF, sorted by code point; built once from the
// console's glyph table, immutable afterwards.
using UpperHalf = std::array<std::pair<char32_t, std::uint8_t>, 128>;

const UpperHalf& Cp437UpperHalf() {
  static const UpperHalf table = [] {
    UpperHalf t{};
    for (int b = 0x80; b <= 0xFF; ++b) {
      const std::string glyph = Cp437ToUtf8(static_cast<std::uint8_t>(b));
      std::size_t pos = 0;
      t[b - 0x80] = {DecodeUtf8Character(glyph, pos), static_cast<std::uint8_t>(b)};
    }
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

// Capitals and small letters of the scripts the stand-ins cover (Latin, Greek, Cyrillic):
// enough to tell whether a transliterated capital stands in a word of capitals.
bool IsCapital(char32_t c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 0x00C0 && c <= 0x00DE) return c != 0x00D7;
  if (c >= 0x0100 && c <= 0x017F) return c % 2 == 0 && c != 0x0138;
  return (c >= 0x0391 && c <= 0x03AB) || (c >= 0x0400 && c <= 0x042F) || c == 0x0490;
}

bool IsSmall(char32_t c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 0x00DF && c <= 0x00FF) return c != 0x00F7;
  if (c >= 0x0100 && c <= 0x017F) return c % 2 == 1 || c == 0x0138;
  return (c >= 0x03AC && c <= 0x03CE) || (c >= 0x0430 && c <= 0x045F) || c == 0x0491;
}

bool IsLetter(char32_t c) {
  return IsCapital(c) || IsSmall(c);
}

// "Zh", "Shch": a capital's stand-in of several letters, of which the later are small.
bool IsTitleCase(std::string_view s) {
  if (s.size() < 2 || s[0] < 'A' || s[0] > 'Z') return false;
  return std::any_of(s.begin() + 1, s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool InWordOfCapitals(std::u32string_view text, std::size_t i) {
  const bool next_letter = i + 1 < text.size() && IsLetter(text[i + 1]);
  if (next_letter) return IsCapital(text[i + 1]);
  return i > 0 && IsCapital(text[i - 1]);
}

}  // namespace

std::optional<std::uint8_t> Cp437ByteOf(char32_t cp) {
  if (cp < 0x80) return static_cast<std::uint8_t>(cp);
  const UpperHalf& t = Cp437UpperHalf();
  const auto it = std::lower_bound(t.begin(), t.end(), std::pair<char32_t, std::uint8_t>{cp, 0});
  if (it != t.end() && it->first == cp) return it->second;
  return std::nullopt;
}

void AppendAsCp437(std::u32string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t cp = text[i];
    if (cp == kGraveI) {
      out.push_back('i');
    } else if (const auto b = Cp437ByteOf(cp)) {
      out.push_back(static_cast<char>(*b));
    } else if (cp == kSoftLineEnd) {
      out.push_back(static_cast<char>(kSoftLineEnd));
    } else if (const auto stand_in = Cp437Fallback(cp)) {
      if (IsTitleCase(*stand_in) && InWordOfCapitals(text, i)) {
        for (char c : *stand_in) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
      } else {
        out.append(*stand_in);
      }
    } else {
      out.push_back('?');
    }
  }
}

}  // namespace plim
