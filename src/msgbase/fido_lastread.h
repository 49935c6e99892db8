// The last-read pointers of a *.MSG area, shared with the BBS: an array of 16-bit message
// numbers indexed by the user's slot. Slot 0 lives in "lastread" (offset 0) and slot s > 0
// in "lastread.bbs" at offset s * 2. A file too short to hold a slot has no entry for it
// (reads as 0); storing into it first extends the file with zero bytes. Both files are
// looked up in any letter case and created in lower case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/shared_file.h"

namespace plim {

// The file of an area directory (host path) that holds a slot: "lastread" or "lastread.bbs".
std::string FidoLastReadFile(std::string_view host_dir, std::uint32_t slot);

class FidoLastRead {
 public:
  // `host_dir`: the area directory as a host path.
  FidoLastRead(SharedFiles& files, std::string host_dir) : files_(files), dir_(std::move(host_dir)) {}

  std::uint16_t Get(std::uint32_t slot);
  // 0 on success, else the file layer's code. A file made here takes the permission bits
  // of `like` (a message file of the area; empty: the directory's default).
  std::uint16_t Set(std::uint32_t slot, std::uint16_t msg_num, const std::string& like = {});

  // The file and offset that hold a slot.
  std::string FileOf(std::uint32_t slot) const;
  static std::uint64_t OffsetOf(std::uint32_t slot) { return std::uint64_t{slot} * 2; }

 private:
  SharedFiles& files_;
  std::string dir_;
};

}  // namespace plim
