// BbsParameters: what the door takes from the BBS's configuration file (max.prm).
//
// max.prm bytes: +2 u16 heap offset (the file position where the string heap begins; 829
// in the DOS layout, 826 in the Linux one); the fixed part before it holds u16 offsets into
// the heap; the heap runs to the end of the file, each value a NUL-terminated text.
//
//   field               DOS offset   (Linux: DOS offset - 3)
//   SysopName           0x223
//   SystemName          0x225
//   SystemDirectory     0x229        the BBS's own directory; relative names count from it
//   ClassFileBase       0x267        class file = base + ".dat"
//   EchoTossLog         0x27D        the echo-toss log file (or, ending in '\', its directory)
//   PacketName          0x311        base name of offline packets
//   AttachDirectory     0x327
//   AreaFileBase        0x337        area index/data = base + ".idx"/".dat"
//
// The heap is read whole, whatever its length (real heaps run past 1500 bytes); an offset
// past the heap gives an empty field. Paths stay door paths here (see BbsPaths).
#pragma once

#include <cstdint>
#include <string>

#include "bbsdata/bbs_layout.h"
#include "platform/byte_codec.h"

namespace plim {

struct BbsParameters {
  std::string sysop_name;
  std::string system_name;
  std::string system_directory;
  std::string class_file_base;
  std::string echo_toss_log;  // the 0x27D field
  std::string packet_name;
  std::string attach_directory;
  std::string area_file_base;
  BbsLayout layout = BbsLayout::kDos;
  std::uint16_t heap_offset = 0;
};

// Field offsets of the DOS layout.
namespace prm {
constexpr std::uint16_t kSysopName = 0x223;
constexpr std::uint16_t kSystemName = 0x225;
constexpr std::uint16_t kSystemDirectory = 0x229;
constexpr std::uint16_t kClassFileBase = 0x267;
constexpr std::uint16_t kEchoTossLog = 0x27D;
constexpr std::uint16_t kPacketName = 0x311;
constexpr std::uint16_t kAttachDirectory = 0x327;
constexpr std::uint16_t kAreaFileBase = 0x337;
}  // namespace prm

// Decodes a configuration file's bytes. Never fails: a short or damaged file gives empty
// fields (the fixed part's missing bytes read as 0).
BbsParameters ParseBbsParameters(const Bytes& file);

// The text starting at `offset` of `heap`, up to a NUL or the heap's end; empty past it.
std::string HeapText(const Bytes& heap, std::size_t offset);
std::string HeapText(const std::uint8_t* heap, std::size_t heap_size, std::size_t offset);

}  // namespace plim
