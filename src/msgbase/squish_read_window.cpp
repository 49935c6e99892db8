/*
 * Serves small reads from a buffered stretch of the file, refilled from the requested offset
 * whenever a request is not wholly inside it.
 */
#include "msgbase/squish_read_window.h"

#include <algorithm>
#include <cstring>

namespace plim {

bool ReadWindow::Read(SharedFiles& files, const File& file, std::uint64_t offset, std::uint8_t* out,
                      std::size_t n, std::size_t* got) {
  *got = 0;
  if (n == 0) return true;
  bool inside = valid_ > 0 && offset >= start_ && offset + n <= start_ + valid_;
  if (!inside) {
    if (n > capacity_ / 2) {
      // Large blocks go straight to the caller's buffer.
      return files.ReadWithRetry(file, offset, out, n, got);
    }
    buf_.resize(capacity_);
    std::size_t filled = 0;
    if (!files.ReadWithRetry(file, offset, buf_.data(), capacity_, &filled)) {
      // A failed read may have overwritten part of the buffer, so the old window is given up.
      valid_ = 0;
      return false;
    }
    start_ = offset;
    valid_ = filled;
  }
  std::size_t from = static_cast<std::size_t>(offset - start_);
  // At the end of the file this yields fewer than n bytes, possibly 0.
  std::size_t count = from < valid_ ? std::min(n, valid_ - from) : 0;
  if (count > 0) std::memcpy(out, buf_.data() + from, count);
  *got = count;
  return true;
}

}  // namespace plim
