#include "packets/bluewave_reply_format.h"

#include <algorithm>

#include "common/text_convert.h"

namespace plim {

namespace {

// A window of `size` bytes at `offset` of the file, zero-filled past its end.
Bytes Window(const Bytes& file, std::size_t offset, std::size_t size) {
  Bytes w(size, 0);
  if (offset < file.size()) {
    const std::size_t n = std::min(size, file.size() - offset);
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), n, w.begin());
  }
  return w;
}

std::string Text(const Bytes& w, std::size_t offset, std::size_t width) { return FieldToString(w.data() + offset, width); }

std::uint16_t U16(const Bytes& w, std::size_t offset) {
  return static_cast<std::uint16_t>(w[offset] | (w[offset + 1] << 8));
}

std::uint32_t U32(const Bytes& w, std::size_t offset) {
  return static_cast<std::uint32_t>(U16(w, offset)) | (static_cast<std::uint32_t>(U16(w, offset + 2)) << 16);
}

void PutText(Bytes& b, std::size_t offset, std::size_t width, const std::string& s) {
  StringToField(s, width, b.data() + offset);
}

void Put16(Bytes& b, std::size_t offset, std::uint16_t v) {
  b[offset] = static_cast<std::uint8_t>(v);
  b[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t offset, std::uint32_t v) {
  Put16(b, offset, static_cast<std::uint16_t>(v));
  Put16(b, offset + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

BlueWaveUpl ParseBlueWaveUpl(const Bytes& file) {
  BlueWaveUpl upl;
  const Bytes h = Window(file, 0, kBwUplHeaderSize);
  upl.header_complete = file.size() >= kBwUplHeaderSize;
  BlueWaveUplHeader& hd = upl.header;
  hd.version = Text(h, 10, 20);
  hd.reader_major = h[30];
  hd.reader_minor = h[31];
  hd.reader_name = Text(h, 32, 80);
  hd.header_length = std::max<std::uint16_t>(U16(h, 112), kBwUplHeaderSize);
  hd.record_length = std::max<std::uint16_t>(U16(h, 114), kBwUplRecordSize);
  hd.login_name = Text(h, 116, 44);
  hd.alias = Text(h, 160, 44);
  hd.tear_line = Text(h, 204, 16);
  if (!upl.header_complete) return upl;
  for (std::size_t at = hd.header_length; at < file.size(); at += hd.record_length) {
    const Bytes w = Window(file, at, kBwUplRecordSize);
    BlueWaveUplRecord r;
    r.complete = file.size() - at >= hd.record_length;
    r.from = Text(w, 0, 36);
    r.to = Text(w, 36, 36);
    r.subject = Text(w, 72, 72);
    r.dest_zone = U16(w, 144);
    r.dest_net = U16(w, 146);
    r.dest_node = U16(w, 148);
    r.dest_point = U16(w, 150);
    r.msg_attributes = U16(w, 152);
    r.net_attributes = U16(w, 154);
    r.date = U32(w, 156);
    r.reply_to = U32(w, 160);
    r.text_file = Text(w, 164, 13);
    r.area_tag = Text(w, 177, 21);
    r.area_flags = U16(w, 198);
    r.attached_file = Text(w, 200, 13);
    r.network_type = w[219];
    r.internet_address = Text(w, 220, 100);
    upl.records.push_back(std::move(r));
  }
  return upl;
}

BlueWaveUpl ParseOldBlueWaveUpl(const Bytes& file) {
  BlueWaveUpl upl;
  const Bytes h = Window(file, 0, kBwOldUplHeaderSize);
  upl.header_complete = file.size() >= kBwOldUplHeaderSize;
  upl.header.version = Text(h, 10, 48);
  upl.header.header_length = kBwOldUplHeaderSize;
  upl.header.record_length = kBwOldUplRecordSize;
  if (!upl.header_complete) return upl;
  for (std::size_t at = kBwOldUplHeaderSize; at < file.size(); at += kBwOldUplRecordSize) {
    const Bytes w = Window(file, at, kBwOldUplRecordSize);
    BlueWaveUplRecord r;
    r.has_details = false;
    r.complete = file.size() - at >= kBwOldUplRecordSize;
    r.from = Text(w, 0, 36);
    r.to = Text(w, 36, 36);
    r.subject = Text(w, 72, 72);
    r.text_file = Text(w, 148, 14);
    r.area_tag = Text(w, 162, 28);
    upl.records.push_back(std::move(r));
  }
  return upl;
}

Bytes EncodeBlueWaveUplHeader(const BlueWaveUplHeader& hd) {
  Bytes h(kBwUplHeaderSize, 0);
  PutText(h, 10, 20, hd.version);
  h[30] = hd.reader_major;
  h[31] = hd.reader_minor;
  PutText(h, 32, 80, hd.reader_name);
  Put16(h, 112, hd.header_length);
  Put16(h, 114, hd.record_length);
  PutText(h, 116, 44, hd.login_name);
  PutText(h, 160, 44, hd.alias);
  PutText(h, 204, 16, hd.tear_line);
  return h;
}

Bytes EncodeBlueWaveUplRecord(const BlueWaveUplRecord& r) {
  Bytes w(kBwUplRecordSize, 0);
  PutText(w, 0, 36, r.from);
  PutText(w, 36, 36, r.to);
  PutText(w, 72, 72, r.subject);
  Put16(w, 144, r.dest_zone);
  Put16(w, 146, r.dest_net);
  Put16(w, 148, r.dest_node);
  Put16(w, 150, r.dest_point);
  Put16(w, 152, r.msg_attributes);
  Put16(w, 154, r.net_attributes);
  Put32(w, 156, r.date);
  Put32(w, 160, r.reply_to);
  PutText(w, 164, 13, r.text_file);
  PutText(w, 177, 21, r.area_tag);
  Put16(w, 198, r.area_flags);
  PutText(w, 200, 13, r.attached_file);
  w[219] = r.network_type;
  PutText(w, 220, 100, r.internet_address);
  return w;
}

}  // namespace plim
