/*
 * Moves text and integers between byte buffers and fixed-width little-endian fields. The reader's
 * methods pass through Need, or check the bound themselves, before moving the position; the
 * writer's append, except the two that patch bytes already there.
 */
#include "platform/byte_codec.h"

#include <algorithm>

namespace plim {

std::string ByteReader::RawText(std::size_t width) {
  if (!Need(width)) return {};
  std::string s(reinterpret_cast<const char*>(data_ + pos_), width);
  pos_ += width;
  return s;
}

std::string ByteReader::FixedText(std::size_t width) {
  std::string s = RawText(width);
  auto nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  return s;
}

std::string ByteReader::LengthPrefixed(std::size_t capacity) {
  // The whole field is consumed whatever its length byte says: with capacity 8 and a length byte
  // of 12, 8 characters are returned and the position moves by 9.
  if (!Need(capacity + 1)) return {};
  std::size_t len = std::min<std::size_t>(data_[pos_], capacity);
  std::string s(reinterpret_cast<const char*>(data_ + pos_ + 1), len);
  pos_ += capacity + 1;
  return s;
}

void ByteReader::Skip(std::size_t n) {
  if (Need(n)) pos_ += n;
}

void ByteReader::Seek(std::size_t pos) {
  // The end itself is a valid position. Seeking back does not clear an earlier failure.
  if (pos > size_) {
    failed_ = true;
    return;
  }
  pos_ = pos;
}

void ByteWriter::U16(std::uint16_t v) {
  buf_.push_back(v & 0xFF);
  buf_.push_back(v >> 8);
}

void ByteWriter::U32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) buf_.push_back((v >> (8 * i)) & 0xFF);
}

void ByteWriter::FixedText(std::string_view text, std::size_t width) {
  std::size_t n = std::min(text.size(), width);
  buf_.insert(buf_.end(), text.begin(), text.begin() + n);
  buf_.insert(buf_.end(), width - n, 0);
}

void ByteWriter::CText(std::string_view text, std::size_t width) {
  if (width == 0) return;
  FixedText(text.substr(0, std::min(text.size(), width - 1)), width);
}

void ByteWriter::LengthPrefixed(std::string_view text, std::size_t capacity) {
  // The length must fit in one byte, hence 255; the field is still padded to the full capacity.
  std::size_t n = std::min({text.size(), capacity, std::size_t{255}});
  buf_.push_back(static_cast<std::uint8_t>(n));
  FixedText(text.substr(0, n), capacity);
}

void ByteWriter::Raw(std::string_view bytes) {
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::PutU16At(std::size_t pos, std::uint16_t v) {
  // A position whose bytes are not all written yet is ignored; the buffer does not grow.
  if (pos + 2 <= buf_.size()) StoreU16(buf_.data() + pos, v);
}

void ByteWriter::PutU32At(std::size_t pos, std::uint32_t v) {
  if (pos + 4 <= buf_.size()) StoreU32(buf_.data() + pos, v);
}

}  // namespace plim
