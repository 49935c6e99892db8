/*
 * Converts between whole numbers and four-byte MBF singles by moving the value's top bit to bit 23
 * and recording its bit count in the exponent byte.
 */
#include "packets/mbf_float.h"

#include <bit>
#include <cmath>

namespace plim {

MbfBytes EncodeMbf(std::uint32_t value) {
  if (value == 0) return {0, 0, 0, 0};
  const int bits = std::bit_width(value);  // 1..32
  // For 9, bits is 4: 9 << 20 is 0x900000, masked to 0x100000, with exponent byte 132.
  std::uint32_t mantissa = bits <= 24 ? value << (24 - bits) : value >> (bits - 24);
  mantissa &= 0x7FFFFF;  // the implied top bit gives way to the sign (positive)
  return {static_cast<std::uint8_t>(mantissa & 0xFF), static_cast<std::uint8_t>((mantissa >> 8) & 0xFF),
          static_cast<std::uint8_t>(mantissa >> 16), static_cast<std::uint8_t>(bits + 128)};
}

double DecodeMbf(const MbfBytes& bytes) {
  if (bytes[3] == 0) return 0.0;
  const std::uint32_t mantissa = 0x800000u | (static_cast<std::uint32_t>(bytes[2] & 0x7F) << 16) |
                                 (static_cast<std::uint32_t>(bytes[1]) << 8) | bytes[0];
  // For 3, mantissa 0xC00000 is scaled by 2^-22 (130 - 128 - 24), which gives 3.
  const double magnitude = std::ldexp(static_cast<double>(mantissa), static_cast<int>(bytes[3]) - 128 - 24);
  return (bytes[2] & 0x80) != 0 ? -magnitude : magnitude;
}

}  // namespace plim
