// The 190-byte header of a *.MSG message file (the FTS-0001 stored-message layout), all
// numbers 16-bit little-endian:
//
//   0 from (36, NUL-terminated)   36 to (36)   72 subject (72)   144 date text (20)
//   164 times read   166 dest node   168 orig node   170 cost   172 orig net   174 dest net
//   176 date written: DOS date word (176-177), then DOS time word (178-179)
//   180 date arrived: same layout   184 reply to   186 attribute   188 next reply
//   190 text: lines end with CR, kludge lines begin with byte 1, ends at the first NUL.
//
// The other FidoNet programs store the date word first in both dates, so this codec does
// too. Zones and points are not in the header (INTL/FMPT/TOPT kludge lines carry them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/date_time.h"
#include "platform/byte_codec.h"

namespace plim {

namespace fido {
inline constexpr std::size_t kHeaderSize = 190;
inline constexpr std::size_t kFromOffset = 0;
inline constexpr std::size_t kToOffset = 36;
inline constexpr std::size_t kSubjectOffset = 72;
inline constexpr std::size_t kDateTextOffset = 144;
inline constexpr std::size_t kDateTextSize = 20;
inline constexpr std::size_t kTimeTextOffset = 155;  // HH:MM:00 of a date text we write
inline constexpr std::size_t kTimesReadOffset = 164;
inline constexpr std::size_t kDestNodeOffset = 166;
inline constexpr std::size_t kOrigNodeOffset = 168;
inline constexpr std::size_t kCostOffset = 170;
inline constexpr std::size_t kOrigNetOffset = 172;
inline constexpr std::size_t kDestNetOffset = 174;
inline constexpr std::size_t kDateWrittenOffset = 176;
inline constexpr std::size_t kDateArrivedOffset = 180;
inline constexpr std::size_t kReplyToOffset = 184;
inline constexpr std::size_t kAttributeOffset = 186;
inline constexpr std::size_t kNextReplyOffset = 188;
inline constexpr std::size_t kTextOffset = 190;

// Longest names and subject written and read (the field minus its NUL).
inline constexpr std::size_t kMaxNameLength = 35;
inline constexpr std::size_t kMaxSubjectLength = 71;
}  // namespace fido

// The DOS date and time words of one stored date, in file order.
struct FidoStamp {
  std::uint16_t date = 0;  // bits 15-9 year-1980, 8-5 month, 4-0 day
  std::uint16_t time = 0;  // bits 15-11 hour, 10-5 minute, 4-0 seconds/2
  friend bool operator==(const FidoStamp&, const FidoStamp&) = default;
};

FidoStamp FidoStampOf(const DateTimeRec& dt);
DateTimeRec DateTimeOfFidoStamp(const FidoStamp& s);

struct FidoHeader {
  std::string from;
  std::string to;
  std::string subject;
  std::string date_text;  // the 20 raw bytes up to their first NUL
  std::uint16_t times_read = 0;
  std::uint16_t dest_node = 0;
  std::uint16_t orig_node = 0;
  std::uint16_t cost = 0;
  std::uint16_t orig_net = 0;
  std::uint16_t dest_net = 0;
  FidoStamp written;
  FidoStamp arrived;
  std::uint16_t reply_to = 0;
  std::uint16_t attribute = 0;
  std::uint16_t next_reply = 0;
  friend bool operator==(const FidoHeader&, const FidoHeader&) = default;
};

// Decodes the first `size` bytes of a header; bytes missing from a short (damaged) file
// read as zeros. Names and subject are cut at their NUL and at 35/35/71 characters.
FidoHeader DecodeFidoHeader(const std::uint8_t* data, std::size_t size);
// Exactly kHeaderSize bytes; texts cut to 35/35/71/19 characters, NUL-padded.
Bytes EncodeFidoHeader(const FidoHeader& h);

}  // namespace plim
