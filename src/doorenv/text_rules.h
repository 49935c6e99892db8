// Small text rules shared by the command line and the drop-file readers: cutting a value to
// its field length, upper-casing, proper-casing a forced name, splitting the caller's name,
// and the lenient number reading of drop-file fields. Pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/strings.h"
#include "terminal/door_user.h"

namespace plim::doorenv {

// The first `length` characters of s.
std::string Cut(std::string_view s, std::size_t length);
// a-z to A-Z; every other byte unchanged (common/strings.h UpperCase).
std::string UpperAscii(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// common/strings.h ProperCase: lower-cases the text, then raises the first character, every character after a
// space and every character after one in 0x20..0x40 other than the apostrophe: "JOHN MC-DONALD" -> "John
// Mc-Donald", "o'neil" -> "O'neil", "j.r. ewing" -> "J.R. Ewing".
std::string ProperCaseName(std::string_view s);

// FirstName := the characters of UserName before its first space, LastName := everything
// after it; both cut to 20. A name without a space has an empty LastName.
void SplitUserName(DoorUser& user);

// A drop-file number: blanks at both ends allowed, an optional sign, then decimal digits
// only, within [min, max]. nullopt for anything else (the field keeps its value).
std::optional<std::int64_t> ReadFieldNumber(std::string_view text, std::int64_t min, std::int64_t max);

// The node a drop file or switch may name: 1-255 (the door's files are per node).
inline constexpr std::int64_t kMinNode = 1;
inline constexpr std::int64_t kMaxNode = 255;

// A command-line number: an optional '-' and decimal digits filling the whole text, within
// [min, max]; nullopt otherwise.
std::optional<std::int64_t> ReadPlainNumber(std::string_view text, std::int64_t min, std::int64_t max);

// The port number of a "COM<n>" / "COM<n>:" text (the characters after the first three,
// one trailing ':' dropped). nullopt when that is not a number.
std::optional<std::int64_t> ReadComPortNumber(std::string_view text);

// A port number as the u8 ComPort: 0 stays 0 (local), 1..255 as given, larger numbers 255,
// so a descriptor number above 255 never reads as a local session.
std::uint8_t ComPortFromNumber(std::int64_t n);

}  // namespace plim::doorenv
