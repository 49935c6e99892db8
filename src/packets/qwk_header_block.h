// The QWK header block: the 128-byte record that heads every message of messages.dat and
// every reply of the reply message file, and the block size both files are cut in. The
// packet and the reply file use the same fields; their codecs (qwk_format.h for the
// packet, qwk_reply_format.h for the replies) read and write them through this one layout.
//
//   offset width                      offset width
//      0    1  status                     1    7  number (a message's; a reply's conference)
//      8    8  date MM-DD-YY             16    5  time HH:MM
//     21   25  To                        46   25  From
//     71   25  Subject                   96   12  password
//    108    8  reference number         116    6  blocks, the header included
//    122    1  0xE1 (active)            123    2  conference (u16 little-endian)
//    125    2  logical number           127    1  network tag
// Text fields are ASCII and blank-padded; the number fields decimal and left-aligned.
// A message's text follows in whole blocks, each line ended by 0xE3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_codec.h"

namespace plim {

inline constexpr std::size_t kQwkBlockSize = 128;
inline constexpr char kQwkLineEnd = '\xE3';
inline constexpr std::uint8_t kQwkActiveFlag = 0xE1;

struct QwkField {
  std::size_t offset;
  std::size_t width;
};

namespace qwk_field {
inline constexpr QwkField kStatus{0, 1};
inline constexpr QwkField kNumber{1, 7};
inline constexpr QwkField kDate{8, 8};
inline constexpr QwkField kTime{16, 5};
inline constexpr QwkField kTo{21, 25};
inline constexpr QwkField kFrom{46, 25};
inline constexpr QwkField kSubject{71, 25};
inline constexpr QwkField kPassword{96, 12};
inline constexpr QwkField kReference{108, 8};
inline constexpr QwkField kBlocks{116, 6};
inline constexpr QwkField kActive{122, 1};
inline constexpr QwkField kConference{123, 2};
inline constexpr QwkField kLogicalNumber{125, 2};
inline constexpr QwkField kNetworkTag{127, 1};
}  // namespace qwk_field

// A block of blanks.
inline Bytes BlankQwkBlock() {
  return Bytes(kQwkBlockSize, ' ');
}

// The field's bytes as stored in `block` (kQwkBlockSize bytes).
inline std::string QwkFieldText(const std::uint8_t* block, QwkField f) {
  return std::string(reinterpret_cast<const char*>(block + f.offset), f.width);
}

// Writes `text`, cut to the field's width, over the start of the field in `block`
// (kQwkBlockSize bytes); the rest of the field keeps what it held.
inline void PutQwkField(Bytes& block, QwkField f, std::string_view text) {
  for (std::size_t i = 0; i < f.width && i < text.size(); ++i)
    block[f.offset + i] = static_cast<std::uint8_t>(text[i]);
}

}  // namespace plim
