/*
 * Builds the table by giving a system converter one byte value at a time and storing the code
 * point it answers with.
 */
#include "common/single_byte_charset.h"

#include <cstdint>

#include "platform/byte_converter.h"

namespace plim {

namespace {

bool IsControl(int b) {
  return b < 0x20 || b == 0x7F;
}

}  // namespace

std::optional<SingleByteTable> LoadSingleByteTable(const std::string& system_name) {
  ByteConverter conv(system_name);
  if (!conv.ok()) return std::nullopt;
  SingleByteTable table;
  for (int b = 0; b < 256; ++b) {
    if (IsControl(b)) {
      table[b] = static_cast<char32_t>(b);
      continue;
    }
    char32_t cp = 0;
    switch (conv.Convert(static_cast<std::uint8_t>(b), cp)) {
      case ByteConverter::Outcome::kCharacter:
        table[b] = cp;
        break;
      case ByteConverter::Outcome::kUndefined:
        table[b] = kNoCharacter;
        break;
      // One such byte discards the whole table, including entries already filled, so a caller
      // never gets a partial one.
      case ByteConverter::Outcome::kIncomplete:
        return std::nullopt;  // a multi-byte set
    }
  }
  return table;
}

}  // namespace plim
