/*
 * Converts reply header blocks to and from structs and walks a reply file one header at a time.
 * Next decodes the header at next_block_, then moves past its text without reading it. A damaged
 * count moves next_block_ to the end, so later calls return kEnd. Text reads from the positions
 * stored in the Reply, so it never disturbs the walk.
 */
#include "packets/qwk_reply_format.h"

#include <algorithm>
#include <cstring>

namespace plim {

// Blanks are skipped even between digits, so "1 2" gives 12. `*value` is written only on success.
bool QwkFieldNumber(std::string_view field, std::int64_t* value) {
  std::int64_t v = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Tested after each digit, so `v` cannot overflow however long the field is, and the result
    // fits an int32: 2147483647 passes, 2147483648 fails.
    if (v > 0x7FFFFFFF) return false;
  }
  *value = v;
  return true;
}

QwkReplyHeader DecodeQwkReplyHeader(const std::uint8_t* block) {
  namespace f = qwk_field;
  QwkReplyHeader h;
  h.status = static_cast<char>(block[f::kStatus.offset]);
  h.conference_field = QwkFieldText(block, f::kNumber);
  std::int64_t v = 0;
  // A blank field parses as 0, not -1; the import refuses both, as its conferences start at 1.
  if (QwkFieldNumber(h.conference_field, &v)) h.conference = static_cast<std::int32_t>(v);
  h.date = QwkFieldText(block, f::kDate);
  h.time = QwkFieldText(block, f::kTime);
  h.to = QwkFieldText(block, f::kTo);
  h.from = QwkFieldText(block, f::kFrom);
  h.subject = QwkFieldText(block, f::kSubject);
  if (QwkFieldNumber(QwkFieldText(block, f::kReference), &v)) h.reference = static_cast<std::uint32_t>(v);
  const std::string count = QwkFieldText(block, f::kBlocks);
  // A blank count would parse as 0; the second test keeps it at -1, as not a number.
  if (QwkFieldNumber(count, &v) && count.find_first_not_of(' ') != std::string::npos)
    h.blocks = static_cast<std::int32_t>(v);
  return h;
}

// The conference and block count come from the arguments; those held in `h` are ignored.
Bytes EncodeQwkReplyHeader(const QwkReplyHeader& h, std::int32_t conference, std::int32_t blocks) {
  namespace f = qwk_field;
  Bytes b = BlankQwkBlock();
  b[f::kStatus.offset] = static_cast<std::uint8_t>(h.status);
  PutQwkField(b, f::kNumber, std::to_string(conference));
  PutQwkField(b, f::kDate, h.date);
  PutQwkField(b, f::kTime, h.time);
  PutQwkField(b, f::kTo, h.to);
  PutQwkField(b, f::kFrom, h.from);
  PutQwkField(b, f::kSubject, h.subject);
  PutQwkField(b, f::kReference, std::to_string(h.reference));
  PutQwkField(b, f::kBlocks, std::to_string(blocks));
  b[f::kActive.offset] = kQwkActiveFlag;  // as readers write it
  return b;
}

void QwkReplyReader::ReadBlock(std::size_t n, std::uint8_t* out) const {
  // Blanks go in first so that whatever a short last block does not fill reads as padding.
  std::memset(out, ' ', kQwkBlockSize);
  (void)file_.ReadAt(std::uint64_t{n} * kQwkBlockSize, out, kQwkBlockSize);
}

bool QwkReplyReader::RestIsPadding(std::uint64_t from) const {
  std::uint8_t chunk[4096];
  for (std::uint64_t at = from; at < file_.size();) {
    const std::size_t got = file_.ReadAt(at, chunk, sizeof chunk);
    // Without this, a read that returns nothing would repeat forever at the same offset.
    if (got == 0) break;
    if (!std::all_of(chunk, chunk + got, [](std::uint8_t c) { return c == ' ' || c == 0 || c == 0x1A; }))
      return false;
    at += got;
  }
  return true;
}

QwkReplyReader::Step QwkReplyReader::Next(Reply* reply) {
  *reply = Reply{};
  if (next_block_ >= BlockCount()) return Step::kEnd;
  // Readers and archivers may pad the file: a rest of blanks, NULs or ^Z holds no reply.
  if (RestIsPadding(std::uint64_t{next_block_} * kQwkBlockSize)) return Step::kEnd;
  std::uint8_t block[kQwkBlockSize];
  ReadBlock(next_block_, block);
  reply->header = DecodeQwkReplyHeader(block);
  reply->header_bytes.assign(block, block + kQwkBlockSize);
  // Counted before the checks below, so a damaged reply has a number to be reported by.
  reply->index = ++replies_;
  reply->header_block = next_block_;
  if (reply->header.blocks < 1) {
    next_block_ = BlockCount();
    return Step::kBadBlockCount;
  }
  const std::size_t text = static_cast<std::size_t>(reply->header.blocks) - 1;
  // With 5 blocks in the file and the header at block 1, 3 remain: a count of 4 fits, 5 does not.
  // The subtraction cannot wrap, because next_block_ was found below BlockCount() above.
  if (text > BlockCount() - next_block_ - 1) {
    reply->text_blocks = BlockCount() - next_block_ - 1;
    next_block_ = BlockCount();
    return Step::kPastEnd;
  }
  reply->text_blocks = text;
  next_block_ += 1 + text;
  return Step::kReply;
}

std::string QwkReplyReader::Text(const Reply& reply, std::size_t max_bytes, bool* too_long) const {
  std::string text;
  // Compared in whole blocks before anything is reserved or read: a limit of 1000 bytes allows 7
  // blocks.
  const bool longer = reply.text_blocks > max_bytes / kQwkBlockSize;
  if (too_long != nullptr) *too_long = longer;
  if (longer) return text;
  text.reserve(reply.text_blocks * kQwkBlockSize);
  std::uint8_t block[kQwkBlockSize];
  for (std::size_t i = 0; i < reply.text_blocks; ++i) {
    ReadBlock(reply.header_block + 1 + i, block);
    for (std::uint8_t c : block)
      text.push_back(static_cast<char>(c) == kQwkLineEnd ? '\r' : static_cast<char>(c));
  }
  return text;
}

}  // namespace plim
