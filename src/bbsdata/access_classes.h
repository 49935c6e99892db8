// The BBS's access-class file (ClassFileBase + ".dat"): the table of access classes.
//
// Bytes: +0 u32 identifier 0x8F7C9321, +4 u16 position of the first record, +6 u16 record
// count, +8 u16 record size (46 in the DOS layout, 48 in the Linux one), +10 unused. Each
// record: +0 u16 level, +4 u16 offset of the class name, +8 u16 offset of its alias, both
// in the name heap that starts right after the last record and runs to the end of the file.
// Records are read at the header's record size; fields outside a short record read as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_codec.h"

namespace plim {

constexpr std::uint32_t kClassFileIdentifier = 0x8F7C9321;

struct ClassRecord {
  std::uint16_t level = 0;
  std::string name;
  std::string alias;
};

struct ClassTable {
  std::vector<ClassRecord> classes;  // class i is classes[i - 1]
  std::uint16_t record_size = 0;

  // First class whose name or alias equals `name`, ignoring letter case.
  const ClassRecord* Find(std::string_view name) const;
};

enum class ClassFileError { kNone, kBadIdentifier };

// Decodes a class file. A wrong identifier gives kBadIdentifier and an empty table; a
// damaged body gives the records it holds (names past the heap are empty).
ClassTable ParseClassFile(const Bytes& file, ClassFileError* error);

// Encodes a class file with records of `record_size` bytes (46 or 48).
Bytes EncodeClassFile(const std::vector<ClassRecord>& classes, std::uint16_t record_size);

}  // namespace plim
