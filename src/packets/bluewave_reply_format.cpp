/*
 * Turns the bytes of a reply index into header and record structs and back, by fixed offsets. The
 * reader works out the lengths and the record count once, when it is built; each Record call then
 * reads its own window of the source, so records may be asked for in any order. The two whole-file
 * parsers run that same reader over a memory source. The encoders write the published layout
 * alone.
 */
#include "packets/bluewave_reply_format.h"

#include <algorithm>

#include "common/text_convert.h"

namespace plim {

namespace {

// A window of `size` bytes at `offset` of the file, zero-filled past its end.
Bytes Window(const ReplySource& file, std::uint64_t offset, std::size_t size) {
  // The buffer keeps its full size even when the read falls short, so the decoders can index fixed
  // offsets without bounds checks.
  Bytes w(size, 0);
  (void)file.ReadAt(offset, w.data(), size);
  return w;
}

std::string Text(const Bytes& w, std::size_t offset, std::size_t width) {
  return FieldToString(w.data() + offset, width);
}

std::uint16_t U16(const Bytes& w, std::size_t offset) {
  // Low byte first: 0x40 0x01 gives 0x0140, or 320.
  return static_cast<std::uint16_t>(w[offset] | (w[offset + 1] << 8));
}

std::uint32_t U32(const Bytes& w, std::size_t offset) {
  // The high half is widened to unsigned before the shift; as a plain int, a half of 0x8000 or
  // more would reach the sign bit.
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

BlueWaveUplReader::BlueWaveUplReader(const ReplySource& file, BlueWaveUplLayout layout)
    : file_(file), layout_(layout) {
  BlueWaveUplHeader& hd = header_;
  if (layout_ == BlueWaveUplLayout::kOlder) {
    const Bytes h = Window(file, 0, kBwOldUplHeaderSize);
    header_complete_ = file.size() >= kBwOldUplHeaderSize;
    hd.version = Text(h, 10, 48);
    hd.header_length = kBwOldUplHeaderSize;
    hd.record_length = kBwOldUplRecordSize;
  } else {
    const Bytes h = Window(file, 0, kBwUplHeaderSize);
    header_complete_ = file.size() >= kBwUplHeaderSize;
    hd.version = Text(h, 10, 20);
    hd.reader_major = h[30];
    hd.reader_minor = h[31];
    hd.reader_name = Text(h, 32, 80);
    // Raising short lengths keeps the division below from meeting a zero and the record windows
    // from overlapping. A longer record length, say 400, becomes the step between records, while
    // only the first 320 bytes are decoded.
    hd.header_length = std::max<std::uint16_t>(U16(h, 112), kBwUplHeaderSize);
    hd.record_length = std::max<std::uint16_t>(U16(h, 114), kBwUplRecordSize);
    hd.login_name = Text(h, 116, 44);
    hd.alias = Text(h, 160, 44);
    hd.tear_line = Text(h, 204, 16);
  }
  // Rounds up so a cut last record is counted: 1000 bytes with a 256-byte header and 320-byte
  // records leave 744, and (744 + 319) / 320 is 3. The size test also stops the unsigned
  // subtraction from wrapping when the stated header is longer than the file.
  if (header_complete_ && file.size() > hd.header_length)
    count_ =
        static_cast<std::size_t>((file.size() - hd.header_length + hd.record_length - 1) / hd.record_length);
}

// The index is not checked against the count; past the end the window is all zeros, which gives
// empty fields and complete false.
BlueWaveUplRecord BlueWaveUplReader::Record(std::size_t i) const {
  const std::uint64_t at = header_.header_length + std::uint64_t{i} * header_.record_length;
  BlueWaveUplRecord r;
  r.complete = file_.size() >= at + header_.record_length;
  if (layout_ == BlueWaveUplLayout::kOlder) {
    const Bytes w = Window(file_, at, kBwOldUplRecordSize);
    r.has_details = false;
    r.from = Text(w, 0, 36);
    r.to = Text(w, 36, 36);
    r.subject = Text(w, 72, 72);
    r.text_file = Text(w, 148, 14);
    r.area_tag = Text(w, 162, 28);
    return r;
  }
  const Bytes w = Window(file_, at, kBwUplRecordSize);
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
  return r;
}

namespace {

BlueWaveUpl ParseAll(const Bytes& file, BlueWaveUplLayout layout) {
  const MemoryReplySource source(file);
  const BlueWaveUplReader reader(source, layout);
  BlueWaveUpl upl;
  upl.header = reader.header();
  upl.header_complete = reader.header_complete();
  for (std::size_t i = 0; i < reader.record_count(); ++i) upl.records.push_back(reader.Record(i));
  return upl;
}

}  // namespace

BlueWaveUpl ParseBlueWaveUpl(const Bytes& file) {
  return ParseAll(file, BlueWaveUplLayout::kPublished);
}
BlueWaveUpl ParseOldBlueWaveUpl(const Bytes& file) {
  return ParseAll(file, BlueWaveUplLayout::kOlder);
}

// The lengths are written as the struct gives them, but the result is 256 bytes whatever they say.
// Bytes with no field in the struct stay zero.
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
