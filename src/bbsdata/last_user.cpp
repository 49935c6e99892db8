/*
 * Converts between the raw bytes of a last-user file and a LastUserRecord, in either of two
 * layouts. ParseLastUser picks the layout from the file size, while EncodeLastUser takes it from
 * its argument and ignores u.layout. Both get the offsets that differ from OffsetsOf and repeat
 * the shared ones, such as 72 and 108, which must stay equal in the two functions.
 */
#include "bbsdata/last_user.h"

#include <cstdio>

namespace plim {

namespace {

struct LastUserOffsets {
  std::size_t size, keys, word, level;
};

LastUserOffsets OffsetsOf(BbsLayout l) {
  if (l == BbsLayout::kLinux) return {kLastUserLinuxSize, 200, 238, 412};
  return {kLastUserDosSize, 196, 232, 404};
}

}  // namespace

std::string LastUserDecimalName(std::uint8_t node) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "lastus%02u.bbs", static_cast<unsigned>(node));
  return buf;
}

std::string LastUserHexName(std::uint8_t node) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "lastus%02x.bbs", static_cast<unsigned>(node));
  return buf;
}

std::optional<BbsLayout> LastUserLayoutOfSize(std::size_t size) {
  if (size < kLastUserDosSize) return std::nullopt;
  // A file of 468-byte records that is not also a file of 460-byte ones is the Linux layout.
  if (size % kLastUserLinuxSize == 0 && size % kLastUserDosSize != 0) return BbsLayout::kLinux;
  // Sizes that fit neither or both layouts count as DOS: 500 fits neither, and 53820 is both 115
  // Linux and 117 DOS records.
  return BbsLayout::kDos;
}

std::optional<LastUserRecord> ParseLastUser(const Bytes& f) {
  auto layout = LastUserLayoutOfSize(f.size());
  if (!layout) return std::nullopt;
  const LastUserOffsets o = OffsetsOf(*layout);
  // Only the first record is read. Linux is chosen only for whole multiples of its size, so o.size
  // never exceeds the file.
  ByteReader r(f.data(), o.size);
  LastUserRecord u;
  u.layout = *layout;
  u.name = r.FixedText(36);
  r.Seek(72);
  u.alias = r.FixedText(21);
  r.Seek(108);
  u.last_read_slot = r.U16();
  u.minutes_remaining = r.U16();
  r.Seek(o.keys);
  u.keys = r.U32();
  r.Seek(o.word);
  u.session_word = r.U16();
  r.Seek(o.level);
  u.access_level = r.U16();
  return u;
}

Bytes EncodeLastUser(const LastUserRecord& u, BbsLayout layout) {
  const LastUserOffsets o = OffsetsOf(layout);
  Bytes b(o.size, 0);
  auto text = [&](std::size_t at, const std::string& s, std::size_t width) {
    // The last byte of the field stays zero, so a 36-byte name keeps at most 35 characters and is
    // terminated.
    for (std::size_t i = 0; i < s.size() && i + 1 < width; ++i) b[at + i] = static_cast<std::uint8_t>(s[i]);
  };
  text(0, u.name, 36);
  text(72, u.alias, 21);
  StoreU16(&b[108], u.last_read_slot);
  StoreU16(&b[110], u.minutes_remaining);
  StoreU32(&b[o.keys], u.keys);
  StoreU16(&b[o.word], u.session_word);
  StoreU16(&b[o.level], u.access_level);
  return b;
}

}  // namespace plim
