// The QWK packet's fixed records and text files, as this door writes them.
//
// messages.dat: 128-byte blocks. Block 0 is the producer block (the format's conventional
// producer text, padded with spaces). Each message is a header block (qwk_header_block.h:
// status '+' private or ' ' public, the message number, password, reference and logical
// number blank, the network tag blank) and its text blocks.
// Text: lines each ended by 0xE3, padded with spaces to whole blocks (at least one block).
// *.ndx: 5-byte records, the header's block number counted from 1 for block 0, in MBF
// single precision, then a 0 byte.
// control.dat and door.id: text lines ended by CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packets/qwk_header_block.h"
#include "platform/byte_codec.h"

namespace plim {

constexpr std::size_t kQwkIndexRecordSize = 5;
// The header's block count has six digits: at most 999,998 text blocks per message.
constexpr std::uint32_t kQwkMaxTextBlocks = 999998;

// Block 0 of messages.dat.
Bytes QwkProducerBlock();

struct QwkHeader {
  char status = ' ';
  std::uint32_t number = 0;
  std::string date;  // MM-DD-YY
  std::string time;  // HH:MM (longer forms are cut)
  std::string to, from, subject;
  std::uint32_t blocks = 2;  // header included
  std::uint16_t conference = 0;
};
Bytes EncodeQwkHeader(const QwkHeader& header);

// The 5-byte index record for a header at `header_number` (block number counted from 1).
Bytes EncodeQwkIndexRecord(std::uint32_t header_number);

// "001.ndx" ... "1234.ndx": the area number, zero-padded to at least three digits.
std::string QwkIndexName(std::uint16_t area_number);
inline constexpr std::string_view kQwkMessagesName = "messages.dat";
inline constexpr std::string_view kQwkPersonalIndexName = "personal.ndx";
inline constexpr std::string_view kQwkControlName = "control.dat";
inline constexpr std::string_view kQwkDoorIdName = "door.id";
inline constexpr std::string_view kQwkListName = "qwklist";

struct QwkConference {
  std::uint16_t number = 0;
  std::string name;
};

struct QwkControlInfo {
  std::string bbs_name, bbs_city, bbs_phone, sysop_name;
  std::string packet_id;             // the packet's root name
  std::string date_text, time_text;  // MM/DD/YY and h:mmam
  std::string caller_name;
  std::uint32_t message_count = 0;
  std::vector<QwkConference> conferences;  // the areas the caller may read, in order
  std::string welcome, latest, logoff;     // bulletin names as configured
};
std::string QwkControlText(const QwkControlInfo& info);
std::string QwkDoorIdText(std::string_view bbs_name);

}  // namespace plim
