// The node's last-user file: the BBS's record of the caller now on line.
//
//   field               DOS (460 bytes)   Linux (468 bytes)
//   Name (text, 36)           0                 0
//   Alias (text, 21)         72                72
//   LastReadSlot (u16)      108               108
//   MinutesRemaining (u16)  110               110
//   Keys (u32)              196               200
//   session word (u16)      232               238
//   AccessLevel (u16)       404               412
// The layout is told by the file's size.
//
// File names: the door's own form is "lastus" + node in decimal with a leading zero below
// 10 + ".bbs" (lastus07.bbs, lastus123.bbs); the BBS writes the node as two lower-case
// hexadecimal digits (node 10: lastus0a.bbs). The decimal name is read when it exists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bbsdata/bbs_layout.h"
#include "platform/byte_codec.h"

namespace plim {

struct LastUserRecord {
  std::string name;
  std::string alias;
  std::uint16_t last_read_slot = 0;
  std::uint16_t minutes_remaining = 0;
  std::uint32_t keys = 0;
  std::uint16_t session_word = 0;  // read by the session loader
  std::uint16_t access_level = 0;
  BbsLayout layout = BbsLayout::kDos;
};

// "lastus07.bbs" / "lastus123.bbs".
std::string LastUserDecimalName(std::uint8_t node);
// "lastus0a.bbs".
std::string LastUserHexName(std::uint8_t node);

// The layout of a last-user file of `size` bytes; nullopt when it is shorter than a record.
std::optional<BbsLayout> LastUserLayoutOfSize(std::size_t size);

// Decodes the first record; nullopt when the file is shorter than one record.
std::optional<LastUserRecord> ParseLastUser(const Bytes& file);

Bytes EncodeLastUser(const LastUserRecord& r, BbsLayout layout);

}  // namespace plim
