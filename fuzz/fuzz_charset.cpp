// Fuzz target: the CHRS kludge search and the conversion of message texts to CP437 from
// UTF-8 and from single-byte sets, on any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/charset_converter.h"
#include "common/charset_kludge.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  plim::CharsetConverter converter;
  std::size_t n = converter.ForKludge(plim::FindCharsetKludge(text)).ToCp437(text).size();
  for (const char* name : {"UTF-8", "CP866", "LATIN-1"}) n += converter.ForName(name).ToCp437(text).size();
  return n > 16 * size + 1 ? 1 : 0;
}
