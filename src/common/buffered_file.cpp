#include "common/buffered_file.h"

#include <algorithm>
#include <cstring>

namespace plim {

BufferedFile::BufferedFile(SharedFiles& files, std::size_t buffer_size)
    : files_(files), buf_(buffer_size == 0 ? 1 : buffer_size, 0) {}

BufferedFile::~BufferedFile() {
  if (is_open()) (void)Close();
}

bool BufferedFile::OpenFile(std::string_view name, OpenMode mode) {
  if (!files_.OpenWithRetry(name, mode, &file_)) return false;
  return Opened();
}

bool BufferedFile::OpenFound(const std::string& path, OpenMode mode) {
  if (is_open()) (void)Close();
  if (!files_.OpenFoundWithRetry(path, mode, &file_)) return false;
  return Opened();
}

bool BufferedFile::Opened() {
  size_ = file_.size_at_open();
  start_ = 0;
  count_ = 0;
  pos_ = 0;
  dirty_ = false;
  return true;
}

bool BufferedFile::Open(std::string_view name, OpenMode mode) {
  if (is_open()) (void)Close();
  if (!files_.BaseFileExists(name) && files_.CreateFileWith(name, nullptr, 0) != 0) return false;
  return OpenFile(name, mode);
}

bool BufferedFile::OpenExisting(std::string_view name, OpenMode mode) {
  if (is_open()) (void)Close();
  if (!files_.BaseFileExists(name)) return false;
  return OpenFile(name, mode);
}

bool BufferedFile::Close() {
  if (!is_open()) return false;
  bool ok = !dirty_ || Flush();
  file_.Close();
  count_ = 0;
  dirty_ = false;
  return ok;
}

bool BufferedFile::Flush() {
  if (!is_open()) return false;
  if (count_ > 0 && !files_.WriteWithRetry(file_, start_, buf_.data(), count_)) return false;
  dirty_ = false;
  size_ = std::max<std::uint64_t>(size_, start_ + count_);
  return true;
}

bool BufferedFile::Fill() {
  if (!is_open()) return false;
  if (dirty_ && !Flush()) return false;
  count_ = 0;
  if (start_ >= size_) return true;
  // Bytes past the known size are never delivered (Read stops there), and asking for no
  // more than the file holds spares the read that would find its end.
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf_.size(), size_ - start_));
  std::size_t got = 0;
  if (!files_.ReadWithRetry(file_, start_, buf_.data(), want, &got)) return false;
  count_ = got;
  return true;
}

bool BufferedFile::StartWindow(std::uint64_t position) {
  if (dirty_ && !Flush()) return false;
  start_ = position;
  count_ = 0;
  pos_ = position;
  return true;
}

bool BufferedFile::Seek(std::uint64_t position) {
  if (!is_open()) return false;
  if (position >= start_ && position < start_ + count_) {
    pos_ = position;
    return true;
  }
  // Growing the file inside the window: the position moves; the gap up to it becomes
  // valid (zero) bytes once something is written there.
  if (position >= start_ && position < start_ + buf_.size() && position >= DataEnd()) {
    pos_ = position;
    return true;
  }
  return StartWindow(position);
}

std::uint64_t BufferedFile::DataEnd() const {
  return std::max<std::uint64_t>(size_, start_ + count_);
}

std::uint64_t BufferedFile::Size() const {
  if (!is_open()) return 0;
  auto size = file_.Size();
  std::uint64_t on_disk = size.ok() ? *size : 0;
  return std::max<std::uint64_t>(on_disk, dirty_ ? start_ + count_ : 0);
}

bool BufferedFile::Read(void* data, std::size_t count, std::size_t* got) {
  *got = 0;
  if (!is_open()) return false;
  auto* out = static_cast<std::uint8_t*>(data);
  while (*got < count && pos_ < DataEnd()) {
    if (pos_ < start_ || pos_ >= start_ + buf_.size()) {
      if (!StartWindow(pos_)) return false;
    }
    if (pos_ >= start_ + count_) {
      // Nothing valid here yet: read the window from the file (a window with unflushed
      // bytes before this point is written back first by Fill).
      if (!Fill()) return false;
      if (pos_ >= start_ + count_) break;
    }
    std::size_t off = static_cast<std::size_t>(pos_ - start_);
    std::size_t n = std::min(count - *got, count_ - off);
    std::memcpy(out + *got, buf_.data() + off, n);
    *got += n;
    pos_ += n;
    if (pos_ == start_ + buf_.size() && !StartWindow(pos_)) return false;
  }
  return true;
}

bool BufferedFile::Write(const void* data, std::size_t count) {
  if (!is_open()) return false;
  const auto* in = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < count) {
    if (pos_ < start_ || pos_ >= start_ + buf_.size()) {
      if (!StartWindow(pos_)) return false;
    }
    std::size_t off = static_cast<std::size_t>(pos_ - start_);
    std::size_t remaining = count - done;
    if (count_ == 0 && start_ < size_) {
      // A new window over existing bytes: read it first, unless this write covers all of it.
      bool covers_window = off == 0 && remaining >= buf_.size();
      if (!covers_window) {
        if (!Fill()) return false;
      }
    }
    if (off > count_)
      std::fill(buf_.begin() + static_cast<std::ptrdiff_t>(count_),
                buf_.begin() + static_cast<std::ptrdiff_t>(off), 0);
    std::size_t n = std::min(remaining, buf_.size() - off);
    std::memcpy(buf_.data() + off, in + done, n);
    dirty_ = true;
    count_ = std::max(count_, off + n);
    done += n;
    pos_ += n;
    if (pos_ == start_ + buf_.size() && !StartWindow(pos_)) return false;
  }
  return true;
}

}  // namespace plim
