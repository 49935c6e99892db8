/*
 * Passes positional I/O and locks on to the handle behind a File, and adds name matching and
 * bounded text reads on top. Each forwarding method first checks for a handle, so using a File
 * without one yields an Invalid status instead of a null dereference. The text readers drop that
 * status and return whatever they got.
 */
#include "platform/file.h"

#include <algorithm>
#include <cctype>

namespace plim {

namespace {

Status NotOpen() {
  return Status::Invalid("file not open");
}

}  // namespace

Result<std::size_t> File::ReadAt(std::uint64_t offset, void* buf, std::size_t n) const {
  if (!handle_) return NotOpen();
  return handle_->ReadAt(offset, buf, n);
}

Status File::WriteAt(std::uint64_t offset, const void* buf, std::size_t n) {
  if (!handle_) return NotOpen();
  return handle_->WriteAt(offset, buf, n);
}

// A File without a handle already fails in Size(), before any write.
Status File::Append(const void* buf, std::size_t n) {
  auto size = Size();
  if (!size.ok()) return size.status();
  return WriteAt(*size, buf, n);
}

Result<std::uint64_t> File::Size() const {
  if (!handle_) return NotOpen();
  return handle_->Size();
}

Status File::Truncate(std::uint64_t size) {
  if (!handle_) return NotOpen();
  return handle_->Truncate(size);
}

Status File::Sync() {
  if (!handle_) return NotOpen();
  return handle_->Sync();
}

Status File::TryLock(std::uint64_t offset, std::uint64_t length) {
  if (!handle_) return NotOpen();
  return handle_->TryLock(offset, length);
}

Status File::Unlock(std::uint64_t offset, std::uint64_t length) {
  if (!handle_) return NotOpen();
  return handle_->Unlock(offset, length);
}

// Runs in one loop without recursion, remembering only the latest '*' and where its match began.
// On a mismatch that '*' swallows one more character and matching resumes behind it: for "*.MSG"
// and "a.b.msg", the first '.' fails at 'b', and the retry finds the second.
bool MatchPattern(std::string_view pat, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  auto eq = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || eq(pat[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  // DOS: "*.*" matches names without a dot too.
  if (p < pat.size() && pat.substr(p) == ".*") return true;
  // Pattern left over here means the name ended too soon: "AB?" does not match "ab".
  return p == pat.size();
}

namespace {

std::string ReadFrom(const File& file, std::uint64_t offset, std::size_t limit) {
  std::string text;
  char buf[4096];
  while (text.size() < limit) {
    // A short read just continues from the new offset; an error or the end stops the loop and
    // keeps the text so far. A limit of 5000 asks for 4096 bytes, then 904.
    auto n = file.ReadAt(offset + text.size(), buf, std::min(sizeof buf, limit - text.size()));
    if (!n.ok() || *n == 0) break;
    text.append(buf, *n);
  }
  return text;
}

}  // namespace

std::string ReadFileText(const File& file, std::size_t limit) {
  return ReadFrom(file, 0, limit);
}

std::string ReadFileTail(const File& file, std::size_t limit) {
  Result<std::uint64_t> size = file.Size();
  const std::uint64_t end = size.ok() ? *size : 0;
  // With 10000 bytes and a limit of 4096, reading starts at 5904; the comparison keeps the
  // unsigned subtraction from wrapping for shorter files.
  return ReadFrom(file, end > limit ? end - limit : 0, limit);
}

}  // namespace plim
