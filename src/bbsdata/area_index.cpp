/*
 * Turns an area number into its decoded record: the number picks a position from the index held in
 * memory, and the record is read there from the open data file or a byte buffer. Open and
 * FromBytes both set the offsets, data source and size first and then let the records vote on the
 * override layout, because later record lengths depend on it. Record reads go through ReadData,
 * which cuts them at the end of the data, so damaged positions give short or empty results.
 */
#include "bbsdata/area_index.h"

#include <algorithm>

namespace plim {

namespace {

std::vector<std::uint32_t> DecodeIndex(const Bytes& b) {
  std::vector<std::uint32_t> out;
  // The division drops a partial last entry: 50 bytes give 2 entries.
  std::size_t n = b.size() / kAreaIndexEntrySize;
  // Area numbers are u16: an index longer than that cannot be addressed.
  n = std::min<std::size_t>(n, 0xFFFF);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(LoadU32(b.data() + i * kAreaIndexEntrySize + 20));
  return out;
}

}  // namespace

void AreaIndex::DetectOverrideLayout() {
  // Records lie back to back in the data file, so a record with overrides ends where the
  // next one (or the file) begins; only one of the two override strides fits that.
  std::vector<std::uint32_t> sorted = offsets_;
  std::sort(sorted.begin(), sorted.end());
  // A repeated position would give a length of 0 and hide where the next record begins.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  int dos = 0, linux_votes = 0;
  for (std::size_t i = 0; i < sorted.size() && i < 4096; ++i) {
    Bytes head = ReadData(sorted[i], 6);
    // Without overrides both layouts give the same length, so such a record has no vote.
    if (head.size() < 6 || LoadU16(head.data() + 2) == 0) continue;
    const std::uint64_t end = i + 1 < sorted.size() ? sorted[i + 1] : data_size_;
    const std::uint64_t len = end - sorted[i];
    // With a fixed part of 66, 2 overrides and a heap of 40, DOS gives 66 + 16 + 40 = 122 and
    // Linux 66 + 24 + 40 = 130; a gap of 125 votes for neither.
    if (len == AreaRecordLength(head.data(), head.size(), BbsLayout::kDos))
      ++dos;
    else if (len == AreaRecordLength(head.data(), head.size(), BbsLayout::kLinux))
      ++linux_votes;
  }
  // A tie, including no votes at all, keeps the layout the caller gave.
  if (linux_votes > dos)
    layout_ = BbsLayout::kLinux;
  else if (dos > linux_votes)
    layout_ = BbsLayout::kDos;
}

Result<AreaIndex> AreaIndex::Open(FileSystem& fs, const std::string& index_path, const std::string& data_path,
                                  BbsLayout layout, Failure* failure) {
  *failure = Failure::kNone;
  // This open only tells an index that cannot be opened from one that fails while being read; its
  // content is read after the data file has opened.
  auto index_file = fs.Open(index_path, OpenMode::kRead);
  if (!index_file.ok()) {
    *failure = Failure::kIndexOpen;
    return index_file.status();
  }
  index_file->Close();
  auto data = fs.Open(data_path, OpenMode::kRead);
  if (!data.ok()) {
    *failure = Failure::kDataOpen;
    return data.status();
  }
  auto bytes = fs.ReadWholeFile(index_path);
  if (!bytes.ok()) {
    *failure = Failure::kIndexRead;
    return bytes.status();
  }
  AreaIndex idx;
  idx.offsets_ = DecodeIndex(*bytes);
  idx.layout_ = layout;
  idx.data_ = std::move(*data);
  auto size = idx.data_.Size();
  // An unknown size counts as 0, so ReadData returns nothing and no area loads.
  idx.data_size_ = size.ok() ? *size : 0;
  Bytes id = idx.ReadData(0, 4);
  idx.data_identifier_ok_ = id.size() == 4 && LoadU32(id.data()) == kAreaDataIdentifier;
  idx.DetectOverrideLayout();
  return idx;
}

AreaIndex AreaIndex::FromBytes(const Bytes& index, Bytes data, BbsLayout layout) {
  AreaIndex idx;
  idx.offsets_ = DecodeIndex(index);
  idx.layout_ = layout;
  idx.in_memory_ = true;
  idx.memory_data_ = std::move(data);
  idx.data_size_ = idx.memory_data_.size();
  idx.data_identifier_ok_ = idx.data_size_ >= 4 && LoadU32(idx.memory_data_.data()) == kAreaDataIdentifier;
  // The vote reads through ReadData, which needs in_memory_ and data_size_ set.
  idx.DetectOverrideLayout();
  return idx;
}

Bytes AreaIndex::ReadData(std::uint64_t offset, std::size_t n) const {
  if (offset >= data_size_) return {};
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, data_size_ - offset));
  if (in_memory_) {
    auto first = memory_data_.begin() + static_cast<std::ptrdiff_t>(offset);
    return Bytes(first, first + static_cast<std::ptrdiff_t>(n));
  }
  Bytes b(n);
  auto got = data_.ReadAt(offset, b.data(), n);
  b.resize(got.ok() ? *got : 0);
  return b;
}

bool AreaIndex::ReadArea(std::uint16_t n, AreaInfo* out) const {
  *out = AreaInfo();
  out->number = n;
  if (n == 0 || n > offsets_.size()) return false;
  const std::uint64_t at = offsets_[n - 1];
  Bytes head = ReadData(at, 6);
  if (head.size() < 6) return false;  // the entry points past the data file
  // The 6 bytes of the head give the full length; a record cut off by the end of the data is still
  // parsed.
  Bytes record = ReadData(at, AreaRecordLength(head.data(), head.size(), layout_));
  *out = ParseAreaRecord(record.data(), record.size(), layout_, n);
  return !out->IsDivision();
}

bool AreaIndex::LoadArea(std::uint16_t n) {
  if (n == 0) return false;
  bool area = ReadArea(n, &current_);
  // A division or a failed read has already replaced current_, but the tag of the last message
  // area stays.
  if (area) current_tag_ = current_.tag.substr(0, kCurrentTagMax);
  return area;
}

Bytes EncodeAreaIndex(const std::vector<std::uint32_t>& offsets, const std::vector<std::string>& names) {
  ByteWriter w;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // Entry: +0 u32 name hash placeholder (unused by the door), +4 the area name's first
    // 16 bytes, +20 the record's position.
    w.U32(0);
    w.FixedText(i < names.size() ? names[i] : std::string(), 16);
    w.U32(offsets[i]);
  }
  return w.Take();
}

}  // namespace plim
