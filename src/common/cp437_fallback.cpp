/*
 * Turns a code point that CP437 lacks into the short text that stands for it, without allocating:
 * every result views a string literal, so it stays valid for the whole run. Dense blocks are
 * indexed by offset from their first code point, runs of marks and spaces are answered by range
 * tests, and scattered characters are found by binary search in one sorted table. The encoder
 * comes here only after its own lookup of a CP437 byte has failed, and it tells an empty text
 * (drop the character) from no result (write '?').
 */
#include "common/cp437_fallback.h"

#include <algorithm>
#include <array>

namespace plim {

namespace {

// One row of the sorted table, usable in constant expressions so that the order can be checked
// while compiling.
struct Fallback {
  // The search key; it must be unique and larger than the key of the row before.
  char32_t cp;
  // CP437 bytes, not UTF-8: "\xE1" is a single output byte. The encoder copies them unchanged,
  // apart from capitalising a title-case text, so a non-ASCII character typed here directly would
  // come out as several wrong glyphs. An empty text drops the character.
  std::string_view text;
};

// Characters outside the blocks below, in ascending order (checked at compile time).
constexpr Fallback kFallbacks[] = {
    {0x00A6, "|"},
    {0x00A7, "S"},
    {0x00A8, "\""},
    {0x00A9, "(C)"},
    {0x00AD, ""},
    {0x00AE, "(R)"},
    {0x00AF, "-"},
    {0x00B3, "3"},
    {0x00B4, "'"},
    {0x00B8, ","},
    {0x00B9, "1"},
    {0x00BE, "3/4"},
    {0x00C0, "A"},
    {0x00C1, "A"},
    {0x00C2, "A"},
    {0x00C3, "A"},
    {0x00C8, "E"},
    {0x00CA, "E"},
    {0x00CB, "E"},
    {0x00CC, "I"},
    {0x00CD, "I"},
    {0x00CE, "I"},
    {0x00CF, "I"},
    {0x00D0, "D"},
    {0x00D2, "O"},
    {0x00D3, "O"},
    {0x00D4, "O"},
    {0x00D5, "O"},
    {0x00D7, "x"},
    {0x00D8, "O"},
    {0x00D9, "U"},
    {0x00DA, "U"},
    {0x00DB, "U"},
    {0x00DD, "Y"},
    {0x00DE, "Th"},
    {0x00E3, "a"},
    {0x00F0, "d"},
    {0x00F5, "o"},
    {0x00F8, "o"},
    {0x00FD, "y"},
    {0x00FE, "th"},
    // Latin Extended-B: Vietnamese horned letters, Romanian comma-below letters.
    {0x01A0, "O"},
    {0x01A1, "o"},
    {0x01AF, "U"},
    {0x01B0, "u"},
    {0x0218, "S"},
    {0x0219, "s"},
    {0x021A, "T"},
    {0x021B, "t"},
    // Spacing modifier letters.
    {0x02B9, "'"},
    {0x02BA, "\""},
    {0x02BC, "'"},
    {0x02C6, "^"},
    {0x02C8, "'"},
    {0x02DC, "~"},
    // Greek: the letters CP437 has are its own; the others are transliterated.
    {0x0386, "A"},
    {0x0388, "E"},
    {0x0389, "I"},
    {0x038A, "I"},
    {0x038C, "O"},
    {0x038E, "Y"},
    {0x038F, "O"},
    {0x0390, "i"},
    {0x0391, "A"},
    {0x0392, "B"},
    {0x0394, "D"},
    {0x0395, "E"},
    {0x0396, "Z"},
    {0x0397, "I"},
    {0x0399, "I"},
    {0x039A, "K"},
    {0x039B, "L"},
    {0x039C, "M"},
    {0x039D, "N"},
    {0x039E, "X"},
    {0x039F, "O"},
    {0x03A0, "P"},
    {0x03A1, "R"},
    {0x03A4, "T"},
    {0x03A5, "Y"},
    {0x03A7, "Ch"},
    {0x03A8, "Ps"},
    {0x03AA, "I"},
    {0x03AB, "Y"},
    {0x03AC, "a"},
    {0x03AD, "e"},
    {0x03AE, "i"},
    {0x03AF, "i"},
    {0x03B0, "y"},
    {0x03B2, "\xE1"},
    {0x03B3, "g"},
    {0x03B6, "z"},
    {0x03B7, "i"},
    {0x03B8, "th"},
    {0x03B9, "i"},
    {0x03BA, "k"},
    {0x03BB, "l"},
    {0x03BC, "\xE6"},
    {0x03BD, "n"},
    {0x03BE, "x"},
    {0x03BF, "o"},
    {0x03C1, "r"},
    {0x03C2, "\xE5"},
    {0x03C5, "y"},
    {0x03C7, "ch"},
    {0x03C8, "ps"},
    {0x03C9, "o"},
    {0x03CA, "i"},
    {0x03CB, "y"},
    {0x03CC, "o"},
    {0x03CD, "y"},
    {0x03CE, "o"},
    // Ukrainian ghe with upturn (the rest of Cyrillic is a block below).
    {0x0490, "G"},
    {0x0491, "g"},
    // General punctuation.
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2012, "-"},
    {0x2013, "-"},
    {0x2014, "--"},
    {0x2015, "--"},
    {0x2016, "||"},
    {0x2017, "_"},
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, ","},
    {0x201B, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x201F, "\""},
    {0x2020, "+"},
    {0x2021, "+"},
    {0x2022, "*"},
    {0x2024, "."},
    {0x2025, ".."},
    {0x2026, "..."},
    {0x2027, "-"},
    {0x202F, " "},
    {0x2032, "'"},
    {0x2033, "\""},
    {0x2035, "`"},
    {0x2039, "<"},
    {0x203A, ">"},
    {0x203C, "!!"},
    {0x2043, "-"},
    {0x2044, "/"},
    {0x2047, "??"},
    {0x2048, "?!"},
    {0x2049, "!?"},
    {0x205F, " "},
    {0x2060, ""},
    {0x2070, "0"},
    {0x2074, "4"},
    {0x2075, "5"},
    {0x2076, "6"},
    {0x2077, "7"},
    {0x2078, "8"},
    {0x2079, "9"},
    {0x2080, "0"},
    {0x2081, "1"},
    {0x2082, "2"},
    {0x2083, "3"},
    {0x2084, "4"},
    {0x2085, "5"},
    {0x2086, "6"},
    {0x2087, "7"},
    {0x2088, "8"},
    {0x2089, "9"},
    {0x20AC, "EUR"},
    // Letter-like symbols and arrows; the ohm and angstrom signs are CP437's omega and A-ring.
    {0x2116, "N"},
    {0x2122, "TM"},
    {0x2126, "\xEA"},
    {0x212B, "\x8F"},
    {0x2190, "<-"},
    {0x2191, "^"},
    {0x2192, "->"},
    {0x2193, "v"},
    {0x2194, "<->"},
    // Mathematical operators.
    {0x2212, "-"},
    {0x2215, "/"},
    {0x2217, "*"},
    {0x2223, "|"},
    {0x2260, "!="},
    {0x3000, " "},
    {0xFEFF, ""},
};

// Compares neighbours with >=, so a duplicate code point fails just as a misplaced one does.
// Starting at 1 keeps f[i - 1] in bounds and makes a table of no rows or one row pass.
constexpr bool IsAscending(const Fallback* f, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i)
    if (f[i - 1].cp >= f[i].cp) return false;
  return true;
}
// The binary search in Cp437Fallback relies on this order. Without the check, a row added in the
// wrong place could make some characters unfindable and turn them into '?' with no error.
static_assert(IsAscending(kFallbacks, std::size(kFallbacks)), "kFallbacks must stay sorted");

// Latin Extended-A, U+0100..U+017F: the base letters.
constexpr std::array<std::string_view, 128> kLatinExtendedA = {
    "A", "a", "A",  "a",  "A", "a", "C", "c", "C", "c",  "C", "c", "C", "c", "D", "d",  // 0100
    "D", "d", "E",  "e",  "E", "e", "E", "e", "E", "e",  "E", "e", "G", "g", "G", "g",  // 0110
    "G", "g", "G",  "g",  "H", "h", "H", "h", "I", "i",  "I", "i", "I", "i", "I", "i",  // 0120
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L",  "l", "L", "l", "L", "l", "L",  // 0130
    "l", "L", "l",  "N",  "n", "N", "n", "N", "n", "'n", "N", "n", "O", "o", "O", "o",  // 0140
    "O", "o", "Oe", "oe", "R", "r", "R", "r", "R", "r",  "S", "s", "S", "s", "S", "s",  // 0150
    "S", "s", "T",  "t",  "T", "t", "T", "t", "U", "u",  "U", "u", "U", "u", "U", "u",  // 0160
    "U", "u", "U",  "u",  "W", "w", "Y", "y", "Y", "Z",  "z", "Z", "z", "Z", "z", "s",  // 0170
};

// Cyrillic, U+0400..U+045F, transliterated (the BGN/PCGN forms without diacritics).
constexpr std::array<std::string_view, 96> kCyrillic = {
    "E", "Yo", "Dj", "Gj", "Ye", "Dz", "I",  "Yi", "J",  "Lj",   "Nj", "C", "Kj", "I", "U",  "Dzh",  // 0400
    "A", "B",  "V",  "G",  "D",  "E",  "Zh", "Z",  "I",  "Y",    "K",  "L", "M",  "N", "O",  "P",    // 0410
    "R", "S",  "T",  "U",  "F",  "Kh", "Ts", "Ch", "Sh", "Shch", "\"", "Y", "'",  "E", "Yu", "Ya",   // 0420
    "a", "b",  "v",  "g",  "d",  "e",  "zh", "z",  "i",  "y",    "k",  "l", "m",  "n", "o",  "p",    // 0430
    "r", "s",  "t",  "u",  "f",  "kh", "ts", "ch", "sh", "shch", "\"", "y", "'",  "e", "yu", "ya",   // 0440
    "e", "yo", "dj", "gj", "ye", "dz", "i",  "yi", "j",  "lj",   "nj", "c", "kj", "i", "u",  "dzh",  // 0450
};

// The printable ASCII characters, for the fullwidth forms U+FF01..U+FF5E.
constexpr std::string_view kAsciiPrintable =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// Accents stored as characters of their own after the base letter. Dropping them leaves the plain
// letter: 'e' followed by U+0301 is written as "e", although CP437 has the composed letter,
// because the encoder handles one code point at a time and does not compose.
bool IsCombiningMark(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
         (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

}  // namespace

// The ranges tested here do not overlap one another or any row of kFallbacks, so their order does
// not affect the result. A new row inside one of these ranges would never be reached; change the
// block's table or its test instead.
std::optional<std::string_view> Cp437Fallback(char32_t cp) {
  // The range test is what keeps the subscript within the 128 entries. U+0141 gives index 0x41,
  // the second entry of the row marked 0140, "L".
  if (cp >= 0x0100 && cp <= 0x017F) return kLatinExtendedA[cp - 0x0100];
  // U+0429 gives index 0x29, "Shch". The block ends at U+045F, index 95 of 96; U+0490 and U+0491
  // lie beyond it and are found in kFallbacks.
  if (cp >= 0x0400 && cp <= 0x045F) return kCyrillic[cp - 0x0400];
  // An engaged optional holding an empty view, not nullopt: the encoder appends nothing, where
  // nullopt would put a '?' after the letter.
  if (IsCombiningMark(cp)) return std::string_view{};
  // Spaces of different widths, each reduced to one blank so that words stay apart.
  if (cp >= 0x2000 && cp <= 0x200A) return std::string_view{" "};
  if (cp >= 0x200B && cp <= 0x200F) return std::string_view{};  // zero-width and direction marks
  // U+FF21 gives offset 32, which is 'A', and U+FF5E gives 93, the last character, '~'. The
  // one-character view points into the static literal, so returning it is valid.
  if (cp >= 0xFF01 && cp <= 0xFF5E) return kAsciiPrintable.substr(cp - 0xFF01, 1);
  const auto* end = std::end(kFallbacks);
  // Finds the first row whose code point is not below cp, which need not be a match: U+2023 lands
  // on the row of U+2024.
  const auto* it = std::lower_bound(std::begin(kFallbacks), end, cp,
                                    [](const Fallback& f, char32_t c) { return f.cp < c; });
  // The end test comes first because a code point above U+FEFF leaves no row to dereference.
  if (it != end && it->cp == cp) return it->text;
  return std::nullopt;
}

}  // namespace plim
