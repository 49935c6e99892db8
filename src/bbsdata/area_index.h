// AreaIndex: the BBS's area index (AreaFileBase + ".idx") and area data file (".dat").
//
// Index bytes: 24-byte entries, one per area in area-number order (area 1 first); the u32 at
// entry offset 20 is the position of the area's record in the data file. The data file
// starts with the identifier 0x1A49023F; records are reached only through the index.
// The whole index is read at open (it grows with the file; no fixed limit) and the data
// file stays open for the session. LoadArea makes one area the current AreaInfo.
//
// The override stride (8 bytes DOS, 12 Linux) is taken from the records themselves when
// they tell: records lie back to back, so a record with overrides must end where the next
// one begins. When no record tells, the layout given at open holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/area_info.h"
#include "bbsdata/bbs_layout.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace plim {

constexpr std::size_t kAreaIndexEntrySize = 24;
constexpr std::size_t kCurrentTagMax = 80;

class AreaIndex {
 public:
  enum class Failure { kNone, kIndexOpen, kIndexRead, kDataOpen };

  AreaIndex() = default;
  AreaIndex(AreaIndex&&) = default;
  AreaIndex& operator=(AreaIndex&&) = default;

  // Reads the index at `index_path` and opens `data_path` (host paths). On failure
  // `*failure` says which step failed (the session's failure table differs per step).
  static Result<AreaIndex> Open(FileSystem& fs, const std::string& index_path, const std::string& data_path,
                                BbsLayout layout, Failure* failure);
  // An index over bytes already in memory (fuzzing, tests of damaged records).
  static AreaIndex FromBytes(const Bytes& index, Bytes data, BbsLayout layout);

  std::uint16_t AreaCount() const { return static_cast<std::uint16_t>(offsets_.size()); }
  // The layout of the area records (as detected, else as given).
  BbsLayout layout() const { return layout_; }
  // Whether the data file began with its identifier (the check tool warns when not).
  bool data_identifier_ok() const { return data_identifier_ok_; }

  // Makes area `n` current. False for n = 0 (nothing loaded), a MsgDivision entry (the
  // current AreaInfo then describes it), an area past the index or a record the data file
  // does not hold (empty fields). True for a message area; CurrentTag is then its tag.
  bool LoadArea(std::uint16_t n);
  // Reads area `n` without making it current (the check tool; false as LoadArea).
  bool ReadArea(std::uint16_t n, AreaInfo* out) const;

  const AreaInfo& current() const { return current_; }
  const std::string& current_tag() const { return current_tag_; }
  std::uint32_t RecordOffset(std::uint16_t n) const { return offsets_.at(n - 1); }

 private:
  Bytes ReadData(std::uint64_t offset, std::size_t n) const;
  void DetectOverrideLayout();

  std::vector<std::uint32_t> offsets_;
  File data_;
  Bytes memory_data_;
  bool in_memory_ = false;
  std::uint64_t data_size_ = 0;
  BbsLayout layout_ = BbsLayout::kDos;
  bool data_identifier_ok_ = false;
  AreaInfo current_;
  std::string current_tag_;
};

// Encodes an index of record positions (the fixture builder's writer).
Bytes EncodeAreaIndex(const std::vector<std::uint32_t>& offsets, const std::vector<std::string>& names);

}  // namespace plim
