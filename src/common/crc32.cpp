/*
 * Computes CRC-32 one byte at a time through a table built at compile time. Crc32Update is the
 * single step under the other functions, and the caller of Crc32Feed holds the register, so data
 * fed in pieces gives the same value as data fed at once.
 */
#include "common/crc32.h"

namespace plim {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

const std::array<std::uint32_t, 256>& Crc32Table() {
  return kTable;
}

std::uint32_t Crc32Update(std::uint8_t byte, std::uint32_t crc) {
  return kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

std::uint32_t Crc32Feed(const void* data, std::size_t n, std::uint32_t crc) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < n; ++i) crc = Crc32Update(p[i], crc);
  return crc;
}

std::uint32_t Crc32(std::string_view bytes) {
  return ~Crc32Feed(bytes.data(), bytes.size(), 0xFFFFFFFFu);
}

std::uint32_t Crc32OfUpper(std::string_view text) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char ch : text) {
    auto b = static_cast<std::uint8_t>(ch);
    // Bytes from 0x80 up pass unchanged, so accented letters differing in case give different
    // values.
    if (b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 'a' + 'A');
    crc = Crc32Update(b, crc);
  }
  return crc;
}

}  // namespace plim
