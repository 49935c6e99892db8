/*
 * Reads an area index and its data file as one matching pair, although another process may be
 * rewriting them. ReadSettledAreaFiles reads the index, the data, then the index again, hands the
 * bytes to AreaFilesInconsistency, and builds the AreaIndex from the first pair that passes. A
 * failed step only records its reason and starts the next attempt, so the log line, the failure
 * code and the returned status describe the last attempt.
 */
#include "bbsdata/host_area_files.h"

#include "bbsdata/area_info.h"
#include "platform/file.h"

namespace plim {

std::optional<std::string> AreaFilesInconsistency(const Bytes& index, const Bytes& data) {
  if (index.empty()) return "the area index is empty";
  if (index.size() % kAreaIndexEntrySize != 0) return "the area index ends inside an entry";
  if (data.size() < 4 || LoadU32(data.data()) != kAreaDataIdentifier)
    return "the area data file does not begin with its identifier";
  const std::size_t entries = index.size() / kAreaIndexEntrySize;
  for (std::size_t i = 0; i < entries; ++i) {
    // The record's offset is the 32-bit value at byte 20 of the entry: bytes 20 and 44 of the
    // index for the first two 24-byte entries. Held in 64 bits, at + 6 cannot wrap, so the
    // subtractions below stay positive once the range check has passed.
    const std::uint64_t at = LoadU32(index.data() + i * kAreaIndexEntrySize + 20);
    const std::string which = "the record of area " + std::to_string(i + 1);
    if (at < 4 || at + 6 > data.size()) return which + " lies past the end of the data file";
    // The record must fit with one of the two override strides (the BBS writes none).
    const std::size_t len = AreaRecordLength(data.data() + at, data.size() - at, BbsLayout::kLinux);
    const std::size_t dos_len = AreaRecordLength(data.data() + at, data.size() - at, BbsLayout::kDos);
    if (at + std::min(len, dos_len) > data.size()) return which + " runs past the end of the data file";
  }
  return std::nullopt;
}

Result<AreaIndex> ReadSettledAreaFiles(FileSystem& fs, const std::string& index_path,
                                       const std::string& data_path, BbsLayout layout,
                                       const AreaFilesRetry& retry, Clock& clock, LogSink& log,
                                       AreaIndex::Failure* failure) {
  *failure = AreaIndex::Failure::kNone;
  const int tries = retry.tries < 1 ? 1 : retry.tries;
  std::string why;
  AreaIndex::Failure last = AreaIndex::Failure::kIndexRead;
  for (int attempt = 1; attempt <= tries; ++attempt) {
    // Waiting only before a repeat means that 20 tries at 100 ms sleep 19 times, 1.9 seconds in
    // all.
    if (attempt > 1) clock.SleepMs(retry.delay_ms);
    auto index = fs.ReadWholeFile(index_path);
    if (!index.ok()) {
      last = AreaIndex::Failure::kIndexOpen;
      why = "cannot read " + index_path + ": " + index.status().ToString();
      continue;
    }
    auto data = fs.ReadWholeFile(data_path);
    if (!data.ok()) {
      last = AreaIndex::Failure::kDataOpen;
      why = "cannot read " + data_path + ": " + data.status().ToString();
      continue;
    }
    // A rewrite that began after the first index read could pair an old index with new data;
    // comparing a second read exposes a changed index.
    auto again = fs.ReadWholeFile(index_path);
    if (!again.ok() || *again != *index) {
      last = AreaIndex::Failure::kIndexRead;
      why = "the area index changed while it was read";
      continue;
    }
    if (auto bad = AreaFilesInconsistency(*index, *data)) {
      last = AreaIndex::Failure::kIndexRead;
      why = *bad;
      continue;
    }
    return AreaIndex::FromBytes(*index, std::move(*data), layout);
  }
  log.LogLine("Area files " + index_path + " and " + data_path + " still incomplete after " +
              std::to_string(tries) + " reads: " + why);
  *failure = last;
  return Status::Io(why);
}

}  // namespace plim
