// The two layouts of the BBS's binary files. The DOS/OS2 release of the BBS writes the
// original layout; its Linux build writes the same files with a few fields moved:
//
//   file            DOS layout                         Linux layout
//   max.prm         heap offset (u16 at 2) = 829        heap offset 826, every string field
//                                                       3 bytes lower (0x220 .. 0x334)
//   area overrides  8-byte entries: u16 code at +0,     12-byte entries: u32 code at +0,
//                   access string offset at +4          access string offset at +6
//   class file      46-byte records                    48-byte records (header says so)
//   last-user file  460 bytes; keys 196, word 232,     468 bytes; keys 200, word 238,
//                   level 404                          level 412
//
// The layout is told apart from the files themselves: the configuration's heap offset, the
// class header's record size, the last-user file's size.
#pragma once

#include <cstddef>
#include <string>

namespace plim {

enum class BbsLayout { kDos, kLinux };

inline const char* LayoutName(BbsLayout l) {
  return l == BbsLayout::kLinux ? "Linux" : "DOS";
}

constexpr std::size_t kPrmFixedSize = 829;  // DOS heap offset: the fixed part's length
constexpr std::size_t kPrmLinuxHeapOffset = 826;

constexpr std::size_t OverrideStride(BbsLayout l) {
  return l == BbsLayout::kLinux ? 12 : 8;
}
constexpr std::size_t OverrideAccessAt(BbsLayout l) {
  return l == BbsLayout::kLinux ? 6 : 4;
}

constexpr std::size_t kLastUserDosSize = 460;
constexpr std::size_t kLastUserLinuxSize = 468;

constexpr std::size_t kClassDosRecordSize = 46;
constexpr std::size_t kClassLinuxRecordSize = 48;

}  // namespace plim
