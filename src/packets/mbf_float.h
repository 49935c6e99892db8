// Microsoft binary format (MBF) single precision, as the QWK index files store block numbers.
//
// Bytes in file order: m0 m1 m2 e.
//   e      exponent: the number of significant bits of the value + 128 (0 for the value 0)
//   m2..m0 the 24-bit mantissa, little-endian, normalised so that its top bit is the value's
//          highest set bit; that top bit is implied and its place holds the sign (0 = positive)
// Examples: 1 = 00 00 00 81, 2 = 00 00 00 82, 3 = 00 00 40 82, 9 = 00 00 10 84.
#pragma once

#include <array>
#include <cstdint>

namespace plim {

using MbfBytes = std::array<std::uint8_t, 4>;

// Encodes a non-negative whole number. Values above 2^24 keep their top 24 bits (the rest is
// truncated, as a single-precision number cannot hold them).
MbfBytes EncodeMbf(std::uint32_t value);

// Decodes an MBF single into a double (the sign bit is honoured). Exponent 0 gives 0.
double DecodeMbf(const MbfBytes& bytes);

}  // namespace plim
