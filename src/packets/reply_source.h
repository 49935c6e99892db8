// ReplySource: the bytes of one unpacked reply file, read in bounded pieces at any offset,
// so that an importer never holds a whole member of an uploaded archive in memory (an
// archive may expand a member to gigabytes). MemoryReplySource serves bytes already in
// memory (tests, the fuzz targets); FileReplySource reads an open file through a window
// of kWindowSize bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_codec.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace plim {

// The longest reply text an importer takes; a longer one is refused, not cut.
inline constexpr std::size_t kMaxReplyTextBytes = 1u << 20;

class ReplySource {
 public:
  virtual ~ReplySource() = default;
  virtual std::uint64_t size() const = 0;
  // Copies up to `n` bytes at `offset` into `out`; the number copied (fewer only at the
  // end of the file or when it cannot be read).
  virtual std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) const = 0;
};

class MemoryReplySource : public ReplySource {
 public:
  explicit MemoryReplySource(const Bytes& bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) const override;

 private:
  const Bytes& bytes_;
};

class FileReplySource : public ReplySource {
 public:
  static constexpr std::size_t kWindowSize = 64 * 1024;
  static Result<FileReplySource> Open(FileSystem& fs, const std::string& path);

  std::uint64_t size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) const override;

 private:
  FileReplySource(File file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  File file_;
  std::uint64_t size_ = 0;
  // The window last read; reads of a reply's consecutive blocks come from it.
  mutable Bytes window_;
  mutable std::uint64_t window_start_ = 0;
};

// Reads the file at `path` whole when it holds at most `max_bytes`: false, `*too_long`
// set, when it is longer; false when it cannot be read.
bool ReadBoundedFile(FileSystem& fs, const std::string& path, std::size_t max_bytes, Bytes* out,
                     bool* too_long);

}  // namespace plim
