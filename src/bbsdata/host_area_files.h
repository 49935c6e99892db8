// Reading the area files of a BBS that rewrites them while doors run. The current Linux
// release of the BBS writes ng_marea.idx and ng_marea.dat into its temp_path at every node
// start; another node starting at the same moment truncates and rewrites them. The door
// reads both files whole, once, and accepts them only when they agree:
//   - the index is not empty and holds whole 24-byte entries;
//   - the data file begins with its identifier;
//   - every entry's record lies inside the data file (its fixed part and heap);
//   - the index reads the same before and after the data file was read.
// Otherwise it waits and tries again, a bounded number of times.
#pragma once

#include <optional>
#include <string>

#include "bbsdata/area_index.h"
#include "common/log_sink.h"
#include "platform/byte_codec.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace plim {

struct AreaFilesRetry {
  int tries = 20;      // reads in all
  int delay_ms = 100;  // between reads: about two seconds at most
};

// Why the two files do not agree, or nullopt when they do.
std::optional<std::string> AreaFilesInconsistency(const Bytes& index, const Bytes& data);

// Reads the files at the host paths until they agree. On the last failure logs one line
// naming the files and why, and sets `*failure` (kIndexOpen or kDataOpen when a file never
// opened, else kIndexRead).
Result<AreaIndex> ReadSettledAreaFiles(FileSystem& fs, const std::string& index_path,
                                       const std::string& data_path, BbsLayout layout,
                                       const AreaFilesRetry& retry, Clock& clock, LogSink& log,
                                       AreaIndex::Failure* failure);

}  // namespace plim
