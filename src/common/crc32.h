// CRC-32 of the reflected polynomial 0xEDB88320 (the table of ZIP and Ethernet).
// Crc32OfUpper derives message serial numbers from a text: it starts at 0xFFFFFFFF, feeds
// the upper-cased (ASCII letters only) bytes and returns the register without the final
// inversion, so Crc32OfUpper(t) == ~Crc32(UpperCase(t)).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plim {

// The 256-entry table, built at compile time.
const std::array<std::uint32_t, 256>& Crc32Table();

// One byte into the register: table[(crc ^ b) & 255] ^ (crc >> 8).
std::uint32_t Crc32Update(std::uint8_t byte, std::uint32_t crc);

// Feeds bytes into a running register (no initial value, no final inversion).
std::uint32_t Crc32Feed(const void* data, std::size_t n, std::uint32_t crc);

// The standard CRC-32 (initial 0xFFFFFFFF, final inversion): Crc32("123456789") == 0xCBF43926.
std::uint32_t Crc32(std::string_view bytes);

std::uint32_t Crc32OfUpper(std::string_view text);

}  // namespace plim
