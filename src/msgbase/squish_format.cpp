/*
 * Converts the base header, frame headers and index records between stored bytes and structs, and
 * computes the name hash of the index. A base header carries its stored bytes along in raw:
 * decoding keeps them and encoding patches numbers into a copy, so bytes without a numeric field
 * survive. Frame headers and index records have no such copy and are written field by field, in
 * stored order.
 */
#include "msgbase/squish_format.h"

#include <algorithm>

#include "common/text_convert.h"

namespace plim {

// The reads follow the stored order, so adding or dropping one shifts all later fields. The name
// field starts at 24 and takes 80 bytes, which puts begin_frame at 104.
SquishBaseHeader DecodeSquishBaseHeader(const Bytes& raw) {
  SquishBaseHeader h;
  ByteReader r(raw);
  h.len = r.U16();
  r.Skip(2);
  h.num_msg = r.U32();
  h.high_msg = r.U32();
  h.skip_msg = r.U32();
  h.high_water = r.U32();
  h.uid = r.U32();
  h.base = r.FixedText(kSquishBaseNameField);
  h.begin_frame = r.U32();
  h.last_frame = r.U32();
  h.free_frame = r.U32();
  h.last_free_frame = r.U32();
  h.end_frame = r.U32();
  h.max_msg = r.U32();
  h.keep_days = r.U16();
  h.sz_sqhdr = r.U16();
  h.raw = raw;
  return h;
}

// Bytes 24 to 103 come from raw alone, so a change to h.base does not reach the result.
Bytes EncodeSquishBaseHeader(const SquishBaseHeader& h) {
  Bytes out = h.raw;
  if (out.size() < kSquishMinHeaderLength) out.resize(kSquishMinHeaderLength, 0);
  std::uint8_t* p = out.data();
  StoreU16(p + 0, h.len);
  StoreU32(p + 4, h.num_msg);
  StoreU32(p + 8, h.high_msg);
  StoreU32(p + 12, h.skip_msg);
  StoreU32(p + 16, h.high_water);
  StoreU32(p + 20, h.uid);
  StoreU32(p + 104, h.begin_frame);
  StoreU32(p + 108, h.last_frame);
  StoreU32(p + 112, h.free_frame);
  StoreU32(p + 116, h.last_free_frame);
  StoreU32(p + 120, h.end_frame);
  StoreU32(p + 124, h.max_msg);
  StoreU16(p + 128, h.keep_days);
  StoreU16(p + 130, h.sz_sqhdr);
  return out;
}

SquishBaseHeader NewSquishBaseHeader(const std::string& base_name, std::uint32_t max_msg,
                                     std::uint16_t keep_days) {
  SquishBaseHeader h;
  h.len = kSquishDefaultHeaderLength;
  h.sz_sqhdr = kSquishFrameHeaderLength;
  h.uid = 1;
  h.max_msg = max_msg;
  h.keep_days = keep_days;
  h.end_frame = kSquishDefaultHeaderLength;
  // raw needs its full size before the name is written at offset 24, and the name must be there
  // before the encoder copies raw.
  h.raw.assign(kSquishDefaultHeaderLength, 0);
  // At most 77 characters and a NUL, as the base name field has always held.
  StringToField(base_name.substr(0, 77), 78, h.raw.data() + 24);
  h.base = FieldToString(h.raw.data() + 24, kSquishBaseNameField);
  h.raw = EncodeSquishBaseHeader(h);
  return h;
}

SquishFrameHeader DecodeSquishFrameHeader(const std::uint8_t* p) {
  SquishFrameHeader f;
  f.id = LoadU32(p);
  f.next = LoadU32(p + 4);
  f.prev = LoadU32(p + 8);
  f.frame_length = LoadU32(p + 12);
  f.msg_length = LoadU32(p + 16);
  f.clen = LoadU32(p + 20);
  f.frame_type = LoadU16(p + 24);
  f.reserved = LoadU16(p + 26);
  return f;
}

void EncodeSquishFrameHeader(const SquishFrameHeader& f, ByteWriter& w) {
  w.U32(f.id);
  w.U32(f.next);
  w.U32(f.prev);
  w.U32(f.frame_length);
  w.U32(f.msg_length);
  w.U32(f.clen);
  w.U16(f.frame_type);
  w.U16(f.reserved);
}

std::vector<SquishIndexRecord> DecodeSquishIndex(const std::uint8_t* bytes, std::size_t size) {
  // The division drops a partial record at the end: 30 bytes give 2 records.
  std::vector<SquishIndexRecord> out(size / kSquishIndexRecordLength);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint8_t* p = bytes + i * kSquishIndexRecordLength;
    out[i] = {LoadU32(p), LoadU32(p + 4), LoadU32(p + 8)};
  }
  return out;
}

void EncodeSquishIndexRecord(const SquishIndexRecord& r, ByteWriter& w) {
  w.U32(r.ofs);
  w.U32(r.umsgid);
  w.U32(r.hash);
}

std::uint32_t SquishHash(const std::string& text) {
  std::uint32_t h = 0;
  for (unsigned char c : text) {
    // Folding A-Z makes AL and al hash alike: 0x61, then 0x610 + 0x6C = 0x67C.
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    // The BBS and the tossers hash through a signed char: a byte of 0x80 or above is added
    // sign-extended, and the index must hold the hash they compute for the same name.
    h = (h << 4) + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(c)));
    // For h = 0x51234567, g >> 24 is 0x50 and h becomes 0x51234577. The top nibble is left in
    // place; the next shift pushes it out.
    std::uint32_t g = h & 0xF0000000u;
    if (g != 0) h |= g >> 24;
  }
  return h & 0x7FFFFFFFu;
}

}  // namespace plim
