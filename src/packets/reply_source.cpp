/*
 * Reads reply files without trusting their size: ReadAt serves pieces at any offset, while
 * ReadBoundedFile loads a whole file up to a limit. Both sources report trouble or the end of the
 * data as a short count, not as an error.
 */
#include "packets/reply_source.h"

#include <algorithm>
#include <cstring>

namespace plim {

std::size_t MemoryReplySource::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
  if (offset >= bytes_.size()) return 0;
  // The minimum is taken in 64 bits and never exceeds `n`, so the cast back loses nothing.
  const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes_.size() - offset));
  std::memcpy(out, bytes_.data() + offset, got);
  return got;
}

Result<FileReplySource> FileReplySource::Open(FileSystem& fs, const std::string& path) {
  Result<File> f = fs.Open(path, OpenMode::kRead);
  if (!f.ok()) return f.status();
  Result<std::uint64_t> size = f->Size();
  if (!size.ok()) return size.status();
  return FileReplySource(std::move(*f), *size);
}

std::size_t FileReplySource::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
  std::size_t done = 0;
  while (done < n && offset + done < size_) {
    const std::uint64_t at = offset + done;
    // With a window over bytes 0 to 65535, a read of 100 at 65500 takes 36 bytes from it, refills
    // at 65536 and takes the other 64.
    if (at < window_start_ || at >= window_start_ + window_.size()) {
      window_.resize(kWindowSize);
      Result<std::size_t> got = file_.ReadAt(at, window_.data(), window_.size());
      // A failed read leaves the window empty, which ends the loop and keeps stale bytes from
      // being served later.
      window_.resize(got.ok() ? *got : 0);
      window_start_ = at;
      if (window_.empty()) break;
    }
    const std::size_t from = static_cast<std::size_t>(at - window_start_);
    const std::size_t take = std::min(n - done, window_.size() - from);
    std::memcpy(out + done, window_.data() + from, take);
    done += take;
  }
  return done;
}

bool ReadBoundedFile(FileSystem& fs, const std::string& path, std::size_t max_bytes, Bytes* out,
                     bool* too_long) {
  *too_long = false;
  Result<File> f = fs.Open(path, OpenMode::kRead);
  if (!f.ok()) return false;
  out->clear();
  std::uint8_t chunk[16 * 1024];
  for (;;) {
    Result<std::size_t> got = f->ReadAt(out->size(), chunk, sizeof chunk);
    if (!got.ok()) return false;
    if (*got == 0) return true;
    // Checked before appending, so `out` never grows past the limit. A file of exactly `max_bytes`
    // passes, as the next read returns 0.
    if (out->size() + *got > max_bytes) {
      *too_long = true;
      out->clear();
      return false;
    }
    out->insert(out->end(), chunk, chunk + *got);
  }
}

}  // namespace plim
