/*
 * Converts the 238-byte message header between its stored bytes and the struct. Both directions go
 * through the fields in the same order, which alone fixes their offsets, so a change to one needs
 * the same change in the other. Text fields are copied at full width, including whatever follows a
 * NUL.
 */
#include "msgbase/squish_msg_header.h"

#include <algorithm>

namespace plim {
namespace {

// The caller guarantees the 238 bytes, so fields are copied straight from the block.
template <std::size_t N>
void ReadField(const std::uint8_t* block, ByteReader& r, std::array<std::uint8_t, N>& out) {
  // pos() counts from where the reader began, so block must be the pointer r was built on.
  std::copy(block + r.pos(), block + r.pos() + N, out.begin());
  r.Skip(N);
}

template <std::size_t N>
void WriteField(ByteWriter& w, const std::array<std::uint8_t, N>& field) {
  w.Raw(std::string(field.begin(), field.end()));
}

NetAddress ReadAddress(ByteReader& r) {
  NetAddress a;
  a.zone = r.U16();
  a.net = r.U16();
  a.node = r.U16();
  a.point = r.U16();
  return a;
}

void WriteAddress(ByteWriter& w, const NetAddress& a) {
  w.U16(a.zone);
  w.U16(a.net);
  w.U16(a.node);
  w.U16(a.point);
}

}  // namespace

SquishMsgHeader DecodeSquishMsgHeader(const std::uint8_t* p) {
  ByteReader r(p, 238);
  SquishMsgHeader m;
  m.attr = r.U32();
  ReadField(p, r, m.from);
  ReadField(p, r, m.to);
  ReadField(p, r, m.subj);
  m.orig = ReadAddress(r);
  m.dest = ReadAddress(r);
  m.date_written = r.U32();
  m.date_arrived = r.U32();
  // The offset's 16 bits are kept unsigned, so a stored -60 appears as 0xFFC4.
  m.utc_ofs = r.U16();
  m.replyto = r.U32();
  for (auto& v : m.replies) v = r.U32();
  ReadField(p, r, m.ftsc_date);
  return m;
}

void EncodeSquishMsgHeader(const SquishMsgHeader& m, ByteWriter& w) {
  w.U32(m.attr);
  WriteField(w, m.from);
  WriteField(w, m.to);
  WriteField(w, m.subj);
  WriteAddress(w, m.orig);
  WriteAddress(w, m.dest);
  w.U32(m.date_written);
  w.U32(m.date_arrived);
  w.U16(m.utc_ofs);
  w.U32(m.replyto);
  for (auto v : m.replies) w.U32(v);
  WriteField(w, m.ftsc_date);
}

}  // namespace plim
