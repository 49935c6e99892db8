// ReadWindow: one window of a data file kept in memory, so walking a base's frames in
// storage order costs one read per window instead of two per message. The owner drops it
// whenever the file may have changed (every lock, every write of its own, every fresh
// look at the index).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/shared_file.h"
#include "platform/byte_codec.h"

namespace plim {

class ReadWindow {
 public:
  explicit ReadWindow(std::size_t capacity = 64 * 1024) : capacity_(capacity) {}

  // Copies up to n bytes at offset into out; *got tells how many (fewer at the end of the
  // file). False when the read fails (the code is in files.LastFileError()).
  bool Read(SharedFiles& files, const File& file, std::uint64_t offset, std::uint8_t* out, std::size_t n,
            std::size_t* got);
  void Invalidate() { valid_ = 0; }

 private:
  std::size_t capacity_;
  Bytes buf_;
  std::uint64_t start_ = 0;
  std::size_t valid_ = 0;
};

}  // namespace plim
