// The Unicode code points of a single-byte character set (CP850, CP866, ISO-8859-2, ...),
// taken from the system's converters (glibc iconv, its gconv modules), one table of 256
// entries per set. A byte the set leaves undefined is kNoCharacter; the control bytes
// 0x00..0x1F and 0x7F are always themselves, so a text's line ends and kludges survive.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace plim {

inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;
using SingleByteTable = std::array<char32_t, 256>;

// The table of the set the system knows as `system_name` (an iconv name, "CP866").
// nullopt when the system has no converter of that name, or when the set is not a
// single-byte one (a byte starts a longer sequence).
std::optional<SingleByteTable> LoadSingleByteTable(const std::string& system_name);

}  // namespace plim
