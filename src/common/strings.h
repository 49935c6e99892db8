// String helpers on ShortString texts (at most 255 characters in the door's fields): number
// texts, padding, centring, trimming and letter case. ASCII letters only change case; every
// other byte (code page 437) is left as it is. Pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plim {

inline constexpr std::size_t kShortStringMax = 255;

// Decimal, minus sign when negative, no padding.
std::string IntToStr(std::int64_t n);
// n and the noun, plural unless n is 1: CountText(1, "message") "1 message", 2 "2 messages".
std::string CountText(std::int64_t n, std::string_view noun);
// Decimal (optional sign); a text that is not entirely a number (or leaves 32 bits) gives 0.
std::int32_t StrToInt(std::string_view s);
// Decimal padded on the left with '0' to width characters (width at most 20).
std::string ZeroPad(std::int64_t n, std::size_t width);
// Cut to len characters, or padded on the right with ch to len.
std::string PadRight(std::string_view s, char ch, std::size_t len);
// Padded on the left with ch to len; a longer s is not cut.
std::string PadLeft(std::string_view s, char ch, std::size_t len);
// Left pad width/2 - length/2 spaces, right pad the rest of width (none when negative).
std::string CenterText(std::string_view s, std::size_t width);
std::string Replicate(char ch, std::size_t n);
std::string Trim(std::string_view s, char ch = ' ');
// Blanks (space, tab) removed at both ends.
std::string TrimBlanks(std::string_view s);
std::string TrimLeft(std::string_view s, char ch = ' ');
std::string TrimRight(std::string_view s, char ch = ' ');
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Lower case, then a capital at the start, after a blank and after any character of
// 0x20..0x40 other than the apostrophe: "JOHN MC-DONALD" -> "John Mc-Donald",
// "o'neil" -> "O'neil", "j.r. ewing" -> "J.R. Ewing".
std::string ProperCase(std::string_view s);

// The caller's first name (before the first blank) and last name (after it), each cut to
// 20 characters; no blank gives an empty last name.
struct SplitName {
  std::string first;
  std::string last;
};
SplitName SplitUserName(std::string_view user_name);

// The last line of a program's messages that is not blank (lines end at CR or LF, so a
// progress line redrawn with CR counts as its last form), blanks trimmed, control bytes
// as '?', at most 200 characters. Empty when there is none.
std::string LastMessageLine(std::string_view text);

}  // namespace plim
