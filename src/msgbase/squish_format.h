// The bytes of a Squish message base (all integers little-endian, offsets from the start of
// the file):
//
// <base>.sqd, the data file:
//   base header at offset 0, `len` bytes (256 when created, at most 356):
//     0 u16 len, 2 u16 reserved, 4 u32 num_msg, 8 u32 high_msg, 12 u32 skip_msg,
//     16 u32 high_water, 20 u32 uid (the next UMSGID), 24 char[80] base (NUL-terminated),
//     104 u32 begin_frame, 108 u32 last_frame, 112 u32 free_frame, 116 u32 last_free_frame,
//     120 u32 end_frame, 124 u32 max_msg, 128 u16 keep_days, 130 u16 sz_sqhdr, 132.. reserved
//   frames anywhere after it; each starts with a frame header of sz_sqhdr bytes (28):
//     0 u32 id 0xAFAE4453, 4 u32 next, 8 u32 prev, 12 u32 frame_length (bytes after the
//     frame header), 16 u32 msg_length (238 + clen + text), 20 u32 clen, 24 u16 frame_type
//     (0 message, 1 free; others are frames another program is working on), 26 u16 reserved
//   a message frame continues with the 238-byte message header (squish_msg_header.h), the
//   control information (clen bytes) and the text.
// <base>.sqi, the index: 12-byte records, one per message in storage order:
//     0 u32 ofs (frame offset), 4 u32 umsgid, 8 u32 hash (SquishHash of the To name)
//   Records past num_msg may be blanks left by deletions; num_msg alone counts.
// <base>.sql, the last-read file: u32 per user, the entry of user u at offset u * 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_codec.h"

namespace plim {

inline constexpr std::uint16_t kSquishDefaultHeaderLength = 256;
inline constexpr std::uint16_t kSquishMaxHeaderLength = 356;
// The fields of the base header end at 132; a shorter stored header cannot hold them.
inline constexpr std::uint16_t kSquishMinHeaderLength = 132;
inline constexpr std::uint32_t kSquishFrameId = 0xAFAE4453;
inline constexpr std::uint16_t kSquishFrameHeaderLength = 28;
inline constexpr std::uint32_t kSquishMsgHeaderLength = 238;
inline constexpr std::size_t kSquishIndexRecordLength = 12;
inline constexpr std::size_t kSquishBaseNameField = 80;
inline constexpr std::uint16_t kSquishFrameMessage = 0;
inline constexpr std::uint16_t kSquishFrameFree = 1;

// The file names of a base, built in this one place: `base` is the path without extension.
inline std::string SquishDataPath(const std::string& base) {
  return base + ".sqd";
}
inline std::string SquishIndexPath(const std::string& base) {
  return base + ".sqi";
}
inline std::string SquishLastReadPath(const std::string& base) {
  return base + ".sql";
}

struct SquishBaseHeader {
  std::uint16_t len = kSquishDefaultHeaderLength;
  std::uint32_t num_msg = 0;
  std::uint32_t high_msg = 0;
  std::uint32_t skip_msg = 0;
  std::uint32_t high_water = 0;
  std::uint32_t uid = 1;
  std::string base;  // decoded only; written by NewSquishBaseHeader
  std::uint32_t begin_frame = 0;
  std::uint32_t last_frame = 0;
  std::uint32_t free_frame = 0;
  std::uint32_t last_free_frame = 0;
  std::uint32_t end_frame = 0;
  std::uint32_t max_msg = 0;
  std::uint16_t keep_days = 0;
  std::uint16_t sz_sqhdr = kSquishFrameHeaderLength;
  // The stored bytes (len of them): reserved bytes and the base name survive a rewrite.
  Bytes raw;
};

// Decodes `raw` (exactly the stored header's len bytes, at least kSquishMinHeaderLength).
SquishBaseHeader DecodeSquishBaseHeader(const Bytes& raw);
// The header's stored bytes (raw, at least 132) with every numeric field patched in.
Bytes EncodeSquishBaseHeader(const SquishBaseHeader& h);
// The header of a new, empty base (len 256, uid 1, end_frame 256, base name cut to 77).
SquishBaseHeader NewSquishBaseHeader(const std::string& base_name, std::uint32_t max_msg,
                                     std::uint16_t keep_days);

struct SquishFrameHeader {
  std::uint32_t id = kSquishFrameId;
  std::uint32_t next = 0;
  std::uint32_t prev = 0;
  std::uint32_t frame_length = 0;
  std::uint32_t msg_length = 0;
  std::uint32_t clen = 0;
  std::uint16_t frame_type = kSquishFrameMessage;
  std::uint16_t reserved = 0;
  friend bool operator==(const SquishFrameHeader&, const SquishFrameHeader&) = default;
};

// `p` must hold kSquishFrameHeaderLength bytes.
SquishFrameHeader DecodeSquishFrameHeader(const std::uint8_t* p);
// Appends the 28 bytes of the frame header.
void EncodeSquishFrameHeader(const SquishFrameHeader& f, ByteWriter& w);

struct SquishIndexRecord {
  std::uint32_t ofs = 0;
  std::uint32_t umsgid = 0;
  std::uint32_t hash = 0;
  friend bool operator==(const SquishIndexRecord&, const SquishIndexRecord&) = default;
};
// What a deletion leaves in the index file past num_msg.
inline constexpr SquishIndexRecord kSquishBlankIndexRecord{0, 0xFFFFFFFFu, 0xFFFFFFFFu};

// Decodes every whole 12-byte record of `bytes`.
std::vector<SquishIndexRecord> DecodeSquishIndex(const std::uint8_t* bytes, std::size_t size);
void EncodeSquishIndexRecord(const SquishIndexRecord& r, ByteWriter& w);

// The name hash of the index: h = (h << 4) + lower-cased byte (A-Z only; a byte of 0x80 or
// above sign-extended, as the BBS and the tossers compute it); the top nibble, when set,
// is or-ed back in shifted down by 24 (and stays); the result keeps 31 bits.
std::uint32_t SquishHash(const std::string& text);

}  // namespace plim
