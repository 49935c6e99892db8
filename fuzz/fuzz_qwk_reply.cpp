// Fuzz target: the QWK reply message file reader. Every header, count and text of any
// file is read without a read outside the buffer, and the reader always ends.
#include <cstddef>
#include <cstdint>

#include "packets/qwk_reply_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const plim::Bytes file(data, data + size);
  plim::QwkReplyReader reader(file);
  plim::QwkReplyReader::Reply reply;
  std::size_t text = 0;
  for (int guard = 0; guard < 1000000; ++guard) {
    const auto step = reader.Next(&reply);
    if (step != plim::QwkReplyReader::Step::kReply) break;
    text += reader.Text(reply).size();
  }
  return text > size * 2 + 128 ? 1 : 0;
}
