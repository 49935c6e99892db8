// Golden byte images: a record written out as its size and the literal bytes at literal
// offsets, everything else zero (or another fill byte). The images here come from the
// published descriptions of the formats and from what the BBS, its tossers and the
// offline readers write, never from the door's own constants, so a field moved in the
// code makes a decode or an encode differ from the image.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/clock.h"

namespace plim::golden {

// Bytes at an offset: a list of literal bytes, or the characters of a text (no NUL added:
// the fill supplies it).
struct At {
  At(std::size_t offset, std::initializer_list<std::uint8_t> bytes) : offset(offset), bytes(bytes) {}
  At(std::size_t offset, std::string_view text) : offset(offset), bytes(text.begin(), text.end()) {}
  At(std::size_t offset, std::vector<std::uint8_t> bytes) : offset(offset), bytes(std::move(bytes)) {}
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
};

// An image of `size` bytes of `fill` with every At written in. An At that overlaps another
// or runs past the end is a mistake in the test and fails it.
inline Bytes Image(std::size_t size, std::initializer_list<At> parts, std::uint8_t fill = 0) {
  Bytes out(size, fill);
  std::vector<bool> used(size, false);
  for (const At& p : parts) {
    if (p.offset + p.bytes.size() > size) {
      ADD_FAILURE() << "image part at " << p.offset << " runs past the image's " << size << " bytes";
      continue;
    }
    for (std::size_t i = 0; i < p.bytes.size(); ++i) {
      if (used[p.offset + i]) ADD_FAILURE() << "image parts overlap at byte " << p.offset + i;
      used[p.offset + i] = true;
      out[p.offset + i] = p.bytes[i];
    }
  }
  return out;
}

// A length-prefixed text as it stands in the file: the length byte, then the characters.
inline std::vector<std::uint8_t> LengthPrefixed(std::string_view text) {
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(text.size())};
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// The four bytes a Squish message header and a *.MSG header store for a moment: the DOS
// date word (bits 15-9 year - 1980, 8-5 month, 4-0 day), then the DOS time word (15-11
// hour, 10-5 minute, 4-0 seconds / 2), each little-endian, by the published bit layout.
inline std::vector<std::uint8_t> DosDateTimeBytes(const WallTime& t) {
  const unsigned date = ((t.year - 1980) << 9) | (t.month << 5) | t.day;
  const unsigned time = (t.hour << 11) | (t.minute << 5) | (t.second / 2);
  return {static_cast<std::uint8_t>(date & 0xFF), static_cast<std::uint8_t>(date >> 8),
          static_cast<std::uint8_t>(time & 0xFF), static_cast<std::uint8_t>(time >> 8)};
}

// `a` followed by `b` (a header image and its records).
inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Equal bytes, or a failure that names the size difference and the first offsets that
// differ (offset: actual / expected), so a moved field shows where it went.
inline ::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
  std::ostringstream why;
  bool same = actual.size() == expected.size();
  if (!same) why << "size " << actual.size() << ", expected " << expected.size() << "; ";
  int shown = 0;
  for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    same = false;
    if (shown++ == 12) {
      why << "...";
      break;
    }
    why << "byte " << i << " (0x" << std::hex << i << "): 0x" << int{actual[i]} << " / 0x" << int{expected[i]}
        << std::dec << "; ";
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why.str();
}

}  // namespace plim::golden
