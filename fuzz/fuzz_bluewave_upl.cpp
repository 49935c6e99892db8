// Fuzz target: the BlueWave reply index reader in both layouts. Any file, of any length
// and with any header lengths, is read without a read outside the buffer.
#include <cstddef>
#include <cstdint>

#include "packets/bluewave_reply_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plim::Bytes file(data, data + size);
  std::size_t n = 0;
  for (const auto& r : plim::ParseBlueWaveUpl(file).records) n += r.text_file.size() + r.area_tag.size();
  for (const auto& r : plim::ParseOldBlueWaveUpl(file).records) n += r.text_file.size() + r.area_tag.size();
  return n > size * 2 ? 1 : 0;
}
