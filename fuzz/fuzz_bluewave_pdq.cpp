// Fuzz target: the BlueWave offline configuration readers (.PDQ records and .OLC text).
#include <cstddef>
#include <cstdint>

#include "packets/offline_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plim::Bytes file(data, data + size);
  std::size_t n = plim::ParsePdq(file).areas.size();
  n += plim::ParseOlc(file).areas.size();
  return n > size + 1 ? 1 : 0;
}
