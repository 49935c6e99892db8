// The QWK reply message file (<root>.MSG inside <root>.REP): 128-byte blocks. Block 0 is
// the packet's header block (the BBS id), read and ignored. Then each reply is one header
// block followed by (block count - 1) text blocks; 0xE3 ends a text line.
//
// Reply header block (the layout of qwk_header_block.h; every field ASCII, blank-padded):
//    status: ' ' or '-' public, '*' or '+' private (to the addressee only)
//    number: the conference number, decimal; blanks anywhere are ignored
//    From is not used (the door sets the sender); the reference number: blanks ignored,
//    empty = 0; the block count including the header: blanks ignored
//
// The reader never trusts the counts: a block count that is not a positive number ends the
// file (the replies after it cannot be found); a reply whose blocks run past the end of the
// file is damaged and ends it too. A short last block is filled with blanks. It reads the
// file in pieces (a header block, then a reply's text blocks), never the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "packets/qwk_header_block.h"
#include "packets/reply_source.h"
#include "platform/byte_codec.h"

namespace plim {

struct QwkReplyHeader {
  char status = ' ';
  std::string conference_field;   // as stored (7 characters)
  std::int32_t conference = -1;   // -1 when the field is not a number
  std::string date;               // 8 characters
  std::string time;               // 5 characters
  std::string to, from, subject;  // as stored, 25 characters each
  std::uint32_t reference = 0;
  std::int32_t blocks = -1;  // -1 when the field is not a number
  bool IsPrivate() const { return status == '*' || status == '+'; }
};

// Decodes the header block at `block` (kQwkBlockSize bytes).
QwkReplyHeader DecodeQwkReplyHeader(const std::uint8_t* block);
// Encodes a header block (tests, the fuzz seeds): fields are written left-aligned and
// blank-padded; conference, reference and blocks as decimal numbers.
Bytes EncodeQwkReplyHeader(const QwkReplyHeader& h, std::int32_t conference, std::int32_t blocks);

// The value of the non-blank characters of a field as a decimal number; false when they
// are not all digits (an empty field gives 0 and true) or do not fit.
bool QwkFieldNumber(std::string_view field, std::int64_t* value);

class QwkReplyReader {
 public:
  // Over a source that must outlive the reader.
  explicit QwkReplyReader(const ReplySource& file) : file_(file) {}
  // Over bytes in memory (tests, the fuzz target); they must outlive the reader.
  explicit QwkReplyReader(const Bytes& file)
      : owned_(std::make_unique<MemoryReplySource>(file)), file_(*owned_) {}

  enum class Step {
    kReply,          // `reply` and `Text()` describe the next reply
    kEnd,            // no more replies (the rest of the file is blank padding)
    kBadBlockCount,  // the block count is not usable; nothing after it can be read
    kPastEnd,        // the reply's blocks run past the end of the file
  };
  struct Reply {
    QwkReplyHeader header;
    Bytes header_bytes;            // the header block as stored
    std::size_t index = 0;         // 1 for the first reply
    std::size_t header_block = 0;  // block number of its header
    std::size_t text_blocks = 0;
  };

  // Reads the next reply's header and moves past its text blocks (kReply, kPastEnd and
  // kBadBlockCount leave `reply` describing what was read).
  Step Next(Reply* reply);
  // The text of the reply Next returned: its text blocks, 0xE3 made CR, a short last block
  // filled with blanks. Empty with `*too_long` set when it holds more than `max_bytes`.
  std::string Text(const Reply& reply, std::size_t max_bytes = kMaxReplyTextBytes,
                   bool* too_long = nullptr) const;
  bool IsEmptyFile() const { return file_.size() < kQwkBlockSize; }

 private:
  std::size_t BlockCount() const {
    return static_cast<std::size_t>((file_.size() + kQwkBlockSize - 1) / kQwkBlockSize);
  }
  void ReadBlock(std::size_t n, std::uint8_t* out) const;
  bool RestIsPadding(std::uint64_t from) const;

  std::unique_ptr<ReplySource> owned_;
  const ReplySource& file_;
  std::size_t next_block_ = 1;
  std::size_t replies_ = 0;
};

}  // namespace plim
