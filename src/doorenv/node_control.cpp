/*
 * Converts a NodeControl to and from its fixed byte layout. Decoding reads at absolute offsets
 * into a record that already holds values, such as those of DefaultNodeControl, while encoding
 * appends the fields one after another, so only the order and width of the writes put each field
 * where the decoder looks for it. A field changed in one direction has to change in the other.
 */
#include "doorenv/node_control.h"

namespace plim {

namespace {

// Reads one field only when the record reaches its last byte, so that a short file keeps
// the defaults of the fields it does not hold.
class FieldReader {
 public:
  explicit FieldReader(const Bytes& b) : bytes_(b) {}
  // With a 49-byte file the level at offset 48 would need 50 bytes, so it keeps its default
  // although its first byte is there.
  bool Has(std::size_t offset, std::size_t size) const { return offset + size <= bytes_.size(); }
  void U8(std::size_t off, std::uint8_t& v) const {
    if (Has(off, 1)) v = bytes_[off];
  }
  void Char(std::size_t off, char& v) const {
    if (Has(off, 1)) v = static_cast<char>(bytes_[off]);
  }
  void U16(std::size_t off, std::uint16_t& v) const {
    if (Has(off, 2)) v = LoadU16(bytes_.data() + off);
  }
  void U32(std::size_t off, std::uint32_t& v) const {
    if (Has(off, 4)) v = LoadU32(bytes_.data() + off);
  }
  void Text(std::size_t off, std::size_t capacity, std::string& v) const {
    // The extra byte is the length byte, and the whole field must be there however short its text:
    // text 20 at offset 6 needs 27 bytes.
    if (!Has(off, capacity + 1)) return;
    ByteReader r(bytes_.data() + off, capacity + 1);
    v = r.LengthPrefixed(capacity);
  }
  template <std::size_t N>
  void Raw(std::size_t off, std::array<std::uint8_t, N>& v) const {
    if (!Has(off, N)) return;
    for (std::size_t i = 0; i < N; ++i) v[i] = bytes_[off + i];
  }

 private:
  const Bytes& bytes_;
};

}  // namespace

NodeControl DefaultNodeControl(const WallTime& today) {
  NodeControl n;
  n.month = static_cast<std::uint16_t>(today.month);
  n.day = static_cast<std::uint16_t>(today.day);
  n.year = static_cast<std::uint16_t>(today.year);
  return n;
}

std::string NodeControlFileName(int node) {
  return "NODE" + std::to_string(node) + ".CTL";
}

void DecodeNodeControl(const Bytes& bytes, NodeControl& n) {
  FieldReader f(bytes);
  f.U16(0, n.month);
  f.U16(2, n.day);
  f.U16(4, n.year);
  f.Text(6, 20, n.sysop_first_name);
  f.Text(27, 20, n.sysop_last_name);
  f.U16(48, n.sysop_level);
  f.Text(50, 40, n.bbs_name);
  // Carried along so that decoding and then encoding a record gives these bytes back unchanged.
  f.Raw(91, n.unused_91);
  f.Text(102, 12, n.home_directory);
  f.U8(115, n.use_fossil);
  f.U32(116, n.locked_rate);
  f.U8(120, n.third_driver);
  f.U8(121, n.data_bits);
  f.Char(122, n.parity);
  f.U8(123, n.stop_bits);
  f.U16(124, n.in_buffer_size);
  f.U16(126, n.out_buffer_size);
  f.U8(128, n.transfer_option);
  f.U8(129, n.unused_129);
  f.U8(130, n.irq);
  f.Text(131, 4, n.port_base);
}

// Padding each text to its full capacity keeps the later offsets fixed: 6 bytes of date and two
// names of 21 put the level at 48.
Bytes EncodeNodeControl(const NodeControl& n) {
  ByteWriter w;
  w.U16(n.month);
  w.U16(n.day);
  w.U16(n.year);
  w.LengthPrefixed(n.sysop_first_name, 20);
  w.LengthPrefixed(n.sysop_last_name, 20);
  w.U16(n.sysop_level);
  w.LengthPrefixed(n.bbs_name, 40);
  for (std::uint8_t b : n.unused_91) w.U8(b);
  w.LengthPrefixed(n.home_directory, 12);
  w.U8(n.use_fossil);
  w.U32(n.locked_rate);
  w.U8(n.third_driver);
  w.U8(n.data_bits);
  w.U8(static_cast<std::uint8_t>(n.parity));
  w.U8(n.stop_bits);
  w.U16(n.in_buffer_size);
  w.U16(n.out_buffer_size);
  w.U8(n.transfer_option);
  w.U8(n.unused_129);
  w.U8(n.irq);
  w.LengthPrefixed(n.port_base, 4);
  return w.Take();
}

}  // namespace plim
