// Fuzz target: the QWKE files a caller uploads: TODOOR.EXT and the long header lines at
// the start of a reply text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "packets/qwke_area_files.h"
#include "packets/qwke_long_headers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const plim::QwkeDoorCommands commands = plim::ParseQwkeToDoor(text);
  const plim::QwkeReplyHeaders headers = plim::TakeQwkeReplyHeaders(text);
  const bool bounded = commands.unknown.size() <= plim::kQwkeMaxUnknownLines && headers.text.size() <= size;
  return bounded ? 0 : 1;
}
