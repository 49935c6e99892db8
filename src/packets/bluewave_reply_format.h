// The BlueWave reply index <root>.UPL, in the published layout readers write (all numbers
// little-endian, texts NUL-terminated within their field; an unterminated text ends with
// its field):
//
// Header, 256 bytes:
//     0 registration (10)   10 version text (20)   30 reader major u8   31 minor u8
//    32 reader name (80)   112 header length u16   114 record length u16
//   116 login name (44)    160 alias (44)          204 reader tear-line name (16)
//   220 compression type u8   221 flags u8   222 not registered u8   223 pad (33)
// Records follow the header (at its header length), each of its record length; lengths
// below 256 and 320 count as 256 and 320, and bytes past the fields below are skipped.
//
// Record, 320 bytes:
//     0 from (36)   36 to (36)   72 subject (72)
//   144 destination zone, 146 net, 148 node, 150 point (u16)
//   152 message attributes u16 (0x0002 private, 0x0010 netmail)
//   154 netmail attributes u16 (0x0002 crash, 0x0080 kill/sent, 0x0200 hold, 0x0400 immediate)
//   156 date written u32, seconds since 1970   160 reply-to u32
//   164 text file name (13)   177 area tag (21)   198 area flags u16
//   200 attached file (13)    213 user area (6)   219 network type u8 (1 = Internet)
//   220 Internet address (100)
//
// The older layout (a <root>.UPI file lies beside it): a 58-byte header with a text at 10,
// and 190-byte records: from 0 (36), to 36 (36), subject 72 (72), text file name 148 (14),
// area tag 162 (28). These records carry no date, attributes, destination, reply number
// or network type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "packets/reply_source.h"
#include "platform/byte_codec.h"

namespace plim {

constexpr std::size_t kBwUplHeaderSize = 256;
constexpr std::size_t kBwUplRecordSize = 320;
constexpr std::size_t kBwOldUplHeaderSize = 58;
constexpr std::size_t kBwOldUplRecordSize = 190;

constexpr std::uint16_t kBwUplPrivate = 0x0002;
constexpr std::uint16_t kBwUplNetmail = 0x0010;
constexpr std::uint16_t kBwUplCrash = 0x0002;
constexpr std::uint16_t kBwUplKillSent = 0x0080;
constexpr std::uint16_t kBwUplHold = 0x0200;
constexpr std::uint16_t kBwUplImmediate = 0x0400;
constexpr std::uint8_t kBwNetworkInternet = 1;

struct BlueWaveUplHeader {
  std::string version, reader_name, login_name, alias, tear_line;
  std::uint8_t reader_major = 0, reader_minor = 0;
  std::uint16_t header_length = kBwUplHeaderSize, record_length = kBwUplRecordSize;
};

struct BlueWaveUplRecord {
  std::string from, to, subject;
  std::uint16_t dest_zone = 0, dest_net = 0, dest_node = 0, dest_point = 0;
  std::uint16_t msg_attributes = 0, net_attributes = 0;
  std::uint32_t date = 0, reply_to = 0;
  std::string text_file, area_tag;
  std::uint16_t area_flags = 0;
  std::string attached_file;
  std::uint8_t network_type = 0;
  std::string internet_address;
  bool has_details = true;  // false for the older layout: date, attributes ... are unknown
  bool complete = true;     // false when the file ended inside the record
};

struct BlueWaveUpl {
  BlueWaveUplHeader header;
  std::vector<BlueWaveUplRecord> records;
  bool header_complete = true;  // false when the file is shorter than its header
};

enum class BlueWaveUplLayout { kPublished, kOlder };

// Reads a .UPL a record at a time (a packet may hold a huge one); never reads past the file.
class BlueWaveUplReader {
 public:
  // `file` must outlive the reader.
  BlueWaveUplReader(const ReplySource& file, BlueWaveUplLayout layout);
  const BlueWaveUplHeader& header() const { return header_; }
  bool header_complete() const { return header_complete_; }  // the file holds the header
  std::size_t record_count() const { return count_; }        // a cut last one included
  BlueWaveUplRecord Record(std::size_t i) const;

 private:
  const ReplySource& file_;
  BlueWaveUplLayout layout_;
  BlueWaveUplHeader header_;
  bool header_complete_ = false;
  std::size_t count_ = 0;
};

// Reads a whole .UPL in the published layout; never reads past `file`.
BlueWaveUpl ParseBlueWaveUpl(const Bytes& file);
// Reads a whole .UPL in the older layout.
BlueWaveUpl ParseOldBlueWaveUpl(const Bytes& file);

// The published layout's encoders (tests, the fuzz seeds, a reader's view).
Bytes EncodeBlueWaveUplHeader(const BlueWaveUplHeader& h);
Bytes EncodeBlueWaveUplRecord(const BlueWaveUplRecord& r);

}  // namespace plim
