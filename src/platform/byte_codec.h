// Little-endian codecs for every binary file the door reads or writes.
// ByteReader reads fields from a buffer it does not own, with a sticky failure flag: a read
// past the end yields zeros / empty text and sets failed(), so a record is decoded field by
// field and checked once. ByteWriter appends fields to a buffer it owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plim {

using Bytes = std::vector<std::uint8_t>;

// Plain little-endian helpers on raw buffers (bounds are the caller's).
inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = v >> 24;
}

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit ByteReader(const Bytes& bytes) : ByteReader(bytes.data(), bytes.size()) {}
  explicit ByteReader(std::string_view text)
      : ByteReader(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) {}

  // Inline: the message bases decode a header per message with these.
  std::uint8_t U8() { return Need(1) ? data_[pos_++] : 0; }
  std::uint16_t U16() {
    if (!Need(2)) return 0;
    const std::uint16_t v = LoadU16(data_ + pos_);
    pos_ += 2;
    return v;
  }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    const std::uint32_t v = LoadU32(data_ + pos_);
    pos_ += 4;
    return v;
  }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // A fixed field of `width` bytes, cut at its first NUL.
  std::string FixedText(std::size_t width);
  // The raw bytes of a field of `width` bytes (no NUL cut).
  std::string RawText(std::size_t width);
  // A ShortString field of capacity `capacity` characters: one length byte, then
  // `capacity` bytes; the length is cut to the capacity.
  std::string LengthPrefixed(std::size_t capacity);
  void Skip(std::size_t n);
  void Seek(std::size_t pos);

  std::size_t pos() const { return pos_; }
  std::size_t size() const { return size_; }
  std::size_t remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  bool failed() const { return failed_; }

 private:
  bool Need(std::size_t n) {
    if (failed_ || pos_ > size_ || size_ - pos_ < n) {
      failed_ = true;
      return false;
    }
    return true;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

class ByteWriter {
 public:
  ByteWriter() = default;
  void U8(std::uint8_t v) { buf_.push_back(v); }
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  // `text` cut or zero-padded to exactly `width` bytes (no NUL guaranteed when full).
  void FixedText(std::string_view text, std::size_t width);
  // `text` cut to width-1 and zero-padded to `width`: always NUL-terminated.
  void CText(std::string_view text, std::size_t width);
  // ShortString field of `capacity` characters: length byte + capacity bytes.
  void LengthPrefixed(std::string_view text, std::size_t capacity);
  void Raw(std::string_view bytes);
  void Raw(const Bytes& bytes) { buf_.insert(buf_.end(), bytes.begin(), bytes.end()); }
  void Zeros(std::size_t n) { buf_.insert(buf_.end(), n, 0); }
  // Overwrite a u16/u32 already written at `pos`.
  void PutU16At(std::size_t pos, std::uint16_t v);
  void PutU32At(std::size_t pos, std::uint32_t v);

  const Bytes& bytes() const { return buf_; }
  Bytes Take() { return std::move(buf_); }
  std::size_t size() const { return buf_.size(); }

 private:
  Bytes buf_;
};

}  // namespace plim
