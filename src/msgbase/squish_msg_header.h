// The 238-byte Squish message header (XMSG), directly after a message frame's header:
//   0 u32 attr, 4 char[36] from, 40 char[36] to, 76 char[72] subj (NUL-terminated),
//   148 orig and 156 dest (u16 zone, net, node, point), 164 u32 date_written,
//   168 u32 date_arrived (DOS date in the low 16 bits, DOS time in the high 16 bits),
//   172 i16 utc_ofs, 174 u32 replyto, 178 u32[10] replies, 218 char[20] ftsc_date.
// Text fields are kept as their stored bytes, so rewriting a header changes only what was
// set. Only the first entry of `replies` is ours; other programs keep data in the others.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/net_address.h"
#include "platform/byte_codec.h"

namespace plim {

struct SquishMsgHeader {
  std::uint32_t attr = 0;
  std::array<std::uint8_t, 36> from{};
  std::array<std::uint8_t, 36> to{};
  std::array<std::uint8_t, 72> subj{};
  NetAddress orig;
  NetAddress dest;
  std::uint32_t date_written = 0;
  std::uint32_t date_arrived = 0;
  std::uint16_t utc_ofs = 0;
  std::uint32_t replyto = 0;
  std::array<std::uint32_t, 10> replies{};
  std::array<std::uint8_t, 20> ftsc_date{};
  friend bool operator==(const SquishMsgHeader&, const SquishMsgHeader&) = default;
};

// `p` must hold kSquishMsgHeaderLength bytes.
SquishMsgHeader DecodeSquishMsgHeader(const std::uint8_t* p);
// Appends the 238 bytes.
void EncodeSquishMsgHeader(const SquishMsgHeader& m, ByteWriter& w);

// The header's date fields hold the DOS date in the low half; the packed form of the date
// routines (common/date_time.h) has it in the high half. Swapping converts either way.
inline std::uint32_t SwapDateHalves(std::uint32_t v) {
  return (v >> 16) | (v << 16);
}

}  // namespace plim
