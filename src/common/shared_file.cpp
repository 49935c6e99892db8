/*
 * Opens, reads, writes, locks and creates files that other programs may hold at the same moment.
 * Names go through HostPath and the directory cache to an on-disk path, and the Status of the
 * platform call becomes a DOS code that Record both stores and returns. The by-name helpers are
 * built from the retry loops and pass on last_error_ when a step fails. Size and existence lookups
 * stand apart: they leave last_error_ as it was.
 */
#include "common/shared_file.h"

#include <vector>

namespace plim {

std::uint16_t FileErrorCode(const Status& s) {
  if (s.ok()) return file_error::kNone;
  if (s.kind() == ErrorKind::kNoSpace) return file_error::kShortWrite;
  return static_cast<std::uint16_t>(s.DosCode());
}

namespace {

// Another program holds the file: worth another attempt (a directory opened as a file is
// also "access denied" but never changes).
bool IsAccessDenied(const Status& s) {
  return s.kind() == ErrorKind::kAccessDenied;
}

// Strips one trailing separator (a door path's '\' or a host path's '/'), keeping a root.
std::string_view WithoutTrailingSeparator(std::string_view p) {
  // The size test keeps "/" and makes the index p.size() - 2 valid; the ':' test keeps "C:\". So
  // "C:\MAX\" becomes "C:\MAX".
  if (p.size() > 1 && (p.back() == '\\' || p.back() == '/') && p[p.size() - 2] != ':') p.remove_suffix(1);
  return p;
}

}  // namespace

bool SharedFiles::OpenWithRetry(std::string_view name, OpenMode mode, File* file) {
  if (NameTooLong(name)) return Record(file_error::kPathNotFound) == 0;
  return OpenFoundWithRetry(OnDiskPathOf(name), mode, file);
}

// *file is assigned only on success. Access denied is tried again with no sleep in this loop;
// another kind of failure ends it at once, and the last status is the one recorded.
bool SharedFiles::OpenFoundWithRetry(const std::string& path, OpenMode mode, File* file) {
  Status s;
  for (int attempt = 0; attempt < kFileRetries; ++attempt) {
    auto r = fs_.OpenOnDisk(path, mode);
    if (r.ok()) {
      *file = std::move(r.value());
      return Record(0) == 0;
    }
    s = r.status();
    if (!IsAccessDenied(s)) break;
  }
  return Record(FileErrorCode(s)) == 0;
}

// *got is zeroed first, so a failure reports no bytes. A short read returns true with code 0, so a
// caller that needs the full count must compare *got itself, as ReadFileAt does.
bool SharedFiles::ReadWithRetry(const File& file, std::uint64_t offset, void* buf, std::size_t count,
                                std::size_t* got) {
  *got = 0;
  Status s;
  for (int attempt = 0; attempt < kFileRetries; ++attempt) {
    auto r = file.ReadAt(offset, buf, count);
    if (r.ok()) {
      *got = *r;
      return Record(0) == 0;
    }
    s = r.status();
    if (!IsAccessDenied(s)) break;
  }
  return Record(FileErrorCode(s)) == 0;
}

bool SharedFiles::WriteWithRetry(File& file, std::uint64_t offset, const void* buf, std::size_t count) {
  Status s;
  for (int attempt = 0; attempt < kFileRetries; ++attempt) {
    s = file.WriteAt(offset, buf, count);
    // Success also leaves here, since an ok status is not access denied; s then holds either that
    // or the last failure.
    if (!IsAccessDenied(s)) break;
  }
  return Record(FileErrorCode(s)) == 0;
}

// Access denied becomes 33 here rather than the code FileErrorCode would give, and LockRange
// repeats on exactly that value.
std::uint16_t LockAttemptCode(const Status& s) {
  switch (s.kind()) {
    case ErrorKind::kNone:
      return 0;
    case ErrorKind::kAccessDenied:
      return file_error::kLockViolation;
    case ErrorKind::kNotSupported:
      return file_error::kNoLocking;
    default:
      return FileErrorCode(s);
  }
}

std::uint16_t SharedFiles::LockRange(File& file, std::uint64_t offset, std::uint64_t length) {
  std::uint16_t code = LockAttemptCode(file.TryLock(offset, length));
  // The first try is made above, so attempt starts at 1: at most 150 tries with 149 sleeps between
  // them, 14.9 seconds of requested delay, and none after the last try.
  for (int attempt = 1; code == file_error::kLockViolation && attempt < kFileRetries; ++attempt) {
    clock_.SleepMs(kLockRetryDelayMs);
    code = LockAttemptCode(file.TryLock(offset, length));
  }
  if (code == file_error::kNoLocking) code = 0;
  return Record(code);
}

std::uint16_t SharedFiles::UnlockRange(File& file, std::uint64_t offset, std::uint64_t length) {
  std::uint16_t code = LockAttemptCode(file.Unlock(offset, length));
  if (code == file_error::kNoLocking) code = 0;
  return Record(code);
}

std::int64_t SharedFiles::FileSizeOf(std::string_view name) {
  if (NameTooLong(name)) return -1;
  Result<PathFacts> facts = fs_.StatOnDisk(OnDiskPathOf(name));
  if (!facts.ok() || facts->is_directory) return -1;
  return static_cast<std::int64_t>(facts->size);
}

bool SharedFiles::BaseFileExists(std::string_view name) {
  if (NameTooLong(name) || name.empty()) return false;
  Result<PathFacts> facts = fs_.StatOnDisk(OnDiskPathOf(name));
  return facts.ok() && facts->is_regular;
}

bool SharedFiles::PathExists(std::string_view path) {
  // Stripping comes before the length test, so a 255-character path to which MakePath added a
  // separator still passes.
  path = WithoutTrailingSeparator(path);
  return !NameTooLong(path) && !path.empty() && fs_.StatOnDisk(OnDiskPathOf(path)).ok();
}

bool SharedFiles::IsDirectoryOnDisk(std::string_view host_path) {
  Result<PathFacts> facts = fs_.StatOnDisk(names_.Resolve(host_path));
  return facts.ok() && facts->is_directory;
}

std::uint16_t SharedFiles::ReadFileAt(std::string_view name, void* buf, std::size_t length,
                                      std::uint64_t offset) {
  File file;
  if (!OpenWithRetry(name, OpenMode::kRead, &file)) return last_error_;
  // Read into a scratch buffer so a failed read leaves the caller's bytes alone.
  std::vector<std::uint8_t> scratch(length);
  std::size_t got = 0;
  if (!ReadWithRetry(file, offset, scratch.data(), length, &got)) return last_error_;
  std::copy(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(got),
            static_cast<std::uint8_t*>(buf));
  // Replaces the 0 that ReadWithRetry recorded for a short read; the bytes that did arrive have
  // already been copied.
  return Record(got == length ? 0 : file_error::kShortRead);
}

bool SharedFiles::OpenOrCreateForWrite(std::string_view name, File* file) {
  const std::string path = names_.ResolveForCreate(HostPath(name), true);
  const Result<PathFacts> facts = fs_.StatOnDisk(path);
  if (facts.ok() && facts->is_regular) return OpenFoundWithRetry(path, OpenMode::kReadWrite, file);
  auto created = fs_.OpenOrCreateOnDisk(path);
  if (!created.ok()) {
    Record(FileErrorCode(created.status()));
    return false;
  }
  // Only a path whose lookup failed before the creation is announced to the directory cache as
  // new.
  if (!facts.ok()) names_.Created(path);
  *file = std::move(created.value());
  return true;
}

std::uint16_t SharedFiles::WriteFileAt(std::string_view name, const void* buf, std::size_t length,
                                       std::uint64_t offset) {
  if (NameTooLong(name)) return Record(file_error::kPathNotFound);
  File file;
  if (!OpenOrCreateForWrite(name, &file)) return last_error_;
  if (length > 0 && !WriteWithRetry(file, offset, buf, length)) {
    if (notices_) notices_->LogLine("Error writing");
    return last_error_;
  }
  // Needed when a file was created and length is 0: creation records nothing on success, so an
  // older code would stay in last_error_.
  return Record(0);
}

std::uint16_t SharedFiles::CreateFileWith(std::string_view name, const void* buf, std::size_t length) {
  return WriteFileAt(name, buf, length, 0);
}

std::uint16_t SharedFiles::ExtendFileTo(std::string_view name, std::uint64_t size) {
  constexpr std::size_t kBlock = 8000;
  if (NameTooLong(name)) return Record(file_error::kPathNotFound);
  std::vector<std::uint8_t> zeros(kBlock, 0);
  File file;
  if (!OpenOrCreateForWrite(name, &file)) return last_error_;
  auto current = file.Size();
  if (!current.ok()) return Record(FileErrorCode(current.status()));
  std::uint64_t length = *current;
  // The subtraction avoids an overflow of length + kBlock, and size > kBlock keeps it from
  // wrapping. Growing 0 to 20000 writes 8000 twice here and leaves 4000; 0 to 16000 writes one
  // block here and leaves 8000, so the tail always fits the buffer.
  while (size > kBlock && size - kBlock > length) {
    if (!WriteWithRetry(file, length, zeros.data(), kBlock)) return last_error_;
    length += kBlock;
  }
  if (length < size) {
    if (!WriteWithRetry(file, length, zeros.data(), static_cast<std::size_t>(size - length)))
      return last_error_;
  }
  return Record(0);
}

bool SharedFiles::MakePath(std::string_view path_in) {
  if (path_in.empty() || NameTooLong(path_in)) return false;
  std::string path(path_in);
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  if (!PathExists(path)) {
    // Starting at 1 skips a leading root, and the ':' test skips a drive root. "C:\A\B" has become
    // "C:\A\B\" by now, so "C:\A" and then "C:\A\B" are checked, parents first.
    for (std::size_t i = 1; i < path.size(); ++i) {
      if ((path[i] == '\\' || path[i] == '/') && path[i - 1] != ':') {
        const std::string dir = HostPath(path.substr(0, i));
        if (IsDirectoryOnDisk(dir)) continue;
        const std::string made = names_.ResolveForCreate(dir, false);
        // A failed creation is not reported here; the directory test at the end decides, which
        // also accepts a directory another program made meanwhile.
        if (fs_.MakeDirectoryOnDisk(made).ok()) names_.Created(made);
      }
    }
  }
  return IsDirectoryOnDisk(HostPath(WithoutTrailingSeparator(path)));
}

void SharedFiles::MatchPermissions(std::string_view created, std::string_view like) {
  // Both names resolve through the session's directory listings: a plain case lookup here
  // would read the directory again for every base or pointer file a large BBS creates.
  const std::string host = OnDiskPathOf(created);
  std::optional<std::uint32_t> bits = like.empty() ? std::nullopt : fs_.PermissionBits(OnDiskPathOf(like));
  (void)fs_.SetPermissionBits(host, bits ? *bits : fs_.NewFileBitsIn(DirName(host)));
}

// The file already exists when its path is returned, and nothing here removes it: that is left to
// the caller.
std::string SharedFiles::TempFileName(std::string_view directory) {
  if (NameTooLong(directory)) return {};
  std::string dir = OnDiskPathOf(directory.empty() ? std::string_view(".") : directory);
  auto made = fs_.MakeTempFileOnDisk(dir, "plim");
  if (!made.ok()) {
    Record(FileErrorCode(made.status()));
    return {};
  }
  return *made;
}

}  // namespace plim
