/*
 * Converts message headers between bytes and FidoHeader, and times to and from pairs of 16-bit
 * stamps. Decoding and encoding go through the fields in the same order and widths, so a change to
 * one has to be made in the other.
 */
#include "msgbase/fido_header.h"

#include <algorithm>

namespace plim {

FidoStamp FidoStampOf(const DateTimeRec& dt) {
  // The date is the high half: 0x28216000 splits into date 0x2821 and time 0x6000.
  std::uint32_t packed = PackDosDateTime(dt);
  return FidoStamp{static_cast<std::uint16_t>(packed >> 16), static_cast<std::uint16_t>(packed & 0xFFFF)};
}

DateTimeRec DateTimeOfFidoStamp(const FidoStamp& s) {
  return UnpackDosDateTime((static_cast<std::uint32_t>(s.date) << 16) | s.time);
}

FidoHeader DecodeFidoHeader(const std::uint8_t* data, std::size_t size) {
  // Short input leaves zeros behind it, so missing numbers read as 0; extra bytes are ignored.
  std::uint8_t raw[fido::kHeaderSize] = {};
  std::copy(data, data + std::min(size, fido::kHeaderSize), raw);
  ByteReader r(raw, sizeof raw);
  FidoHeader h;
  // The full 36 bytes are consumed before the cut, which keeps the next field aligned.
  h.from = r.FixedText(36).substr(0, fido::kMaxNameLength);
  h.to = r.FixedText(36).substr(0, fido::kMaxNameLength);
  h.subject = r.FixedText(72).substr(0, fido::kMaxSubjectLength);
  h.date_text = r.FixedText(fido::kDateTextSize);
  h.times_read = r.U16();
  h.dest_node = r.U16();
  h.orig_node = r.U16();
  h.cost = r.U16();
  h.orig_net = r.U16();
  h.dest_net = r.U16();
  h.written.date = r.U16();
  h.written.time = r.U16();
  h.arrived.date = r.U16();
  h.arrived.time = r.U16();
  h.reply_to = r.U16();
  h.attribute = r.U16();
  h.next_reply = r.U16();
  return h;
}

Bytes EncodeFidoHeader(const FidoHeader& h) {
  ByteWriter w;
  w.CText(h.from, 36);
  w.CText(h.to, 36);
  w.CText(h.subject, 72);
  w.CText(h.date_text, fido::kDateTextSize);
  w.U16(h.times_read);
  w.U16(h.dest_node);
  w.U16(h.orig_node);
  w.U16(h.cost);
  w.U16(h.orig_net);
  w.U16(h.dest_net);
  w.U16(h.written.date);
  w.U16(h.written.time);
  w.U16(h.arrived.date);
  w.U16(h.arrived.time);
  w.U16(h.reply_to);
  w.U16(h.attribute);
  w.U16(h.next_reply);
  return w.Take();
}

}  // namespace plim
