// NodeControl: the node control file NODE<n>.CTL (n the node number in decimal, no leading
// zero), one binary record of 136 bytes written by the node configuration program
// (plim-nodectl) and read by the door at start-up. Little-endian; texts are length-prefixed
// (a length byte, then the characters, zero-padded to the field size).
//
//   offset size  field
//      0   2x3  date: month, day, year (the day the file was written; the door ignores it)
//      6    21  sysop first name (text 20)
//     27    21  sysop last name (text 20)
//     48     2  sysop security level
//     50    41  BBS name (text 40)
//     91    11  not used by the door (kept as read)
//    102    13  BBS home directory (text 12)
//    115     1  use-FOSSIL flag (non-zero = on)
//    116     4  locked port rate
//    120     1  third-driver flag (non-zero = on)
//    121     1  data bits
//    122     1  parity character (N, E, O, M, S)
//    123     1  stop bits
//    124     2  input buffer size
//    126     2  output buffer size
//    128     1  transfer driver option
//    129     1  not used by the door (kept as read)
//    130     1  IRQ of the port
//    131     5  port base address, hexadecimal text of at most 4 ("03F8")
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_codec.h"
#include "platform/clock.h"

namespace plim {

inline constexpr std::size_t kNodeControlSize = 136;

struct NodeControl {
  std::uint16_t month = 1;
  std::uint16_t day = 1;
  std::uint16_t year = 1980;
  std::string sysop_first_name = "The";   // text 20
  std::string sysop_last_name = "SysOp";  // text 20
  std::uint16_t sysop_level = 500;
  std::string bbs_name = "The_BBS";  // text 40
  std::array<std::uint8_t, 11> unused_91{};
  std::string home_directory;  // text 12
  std::uint8_t use_fossil = 0;
  std::uint32_t locked_rate = 38400;
  std::uint8_t third_driver = 0;
  std::uint8_t data_bits = 8;
  char parity = 'N';
  std::uint8_t stop_bits = 1;
  std::uint16_t in_buffer_size = 4096;
  std::uint16_t out_buffer_size = 4096;
  std::uint8_t transfer_option = 0;
  std::uint8_t unused_129 = 0;
  std::uint8_t irq = 4;
  std::string port_base = "03F8";  // text 4

  friend bool operator==(const NodeControl&, const NodeControl&) = default;
};

// The defaults before the file is read, dated `today`.
NodeControl DefaultNodeControl(const WallTime& today);

// "NODE" + node in decimal + ".CTL": NODE1.CTL, NODE12.CTL.
std::string NodeControlFileName(int node);
// The directory-search pattern of every node's control file (searches ignore case).
inline constexpr char kNodeControlFilePattern[] = "NODE*.CTL";

// Reads the record over `record`: every field the bytes reach completely is replaced; a
// short file leaves the fields it does not reach as they were. Text lengths above a
// field's capacity are cut to it.
void DecodeNodeControl(const Bytes& bytes, NodeControl& record);

// The 136 bytes of the record; texts are cut to their capacity.
Bytes EncodeNodeControl(const NodeControl& record);

}  // namespace plim
