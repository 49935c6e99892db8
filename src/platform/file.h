// Open files: `File`, an RAII handle with positional reads and writes and byte-range locks,
// over the `FileHandle` of the file system that opened it (file_system.h), and the small
// value types the file services answer with. A File comes from a FileSystem; the door
// opens nothing any other way, so a test can hand it a file system that fails on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/status.h"

namespace plim {

enum class OpenMode { kRead, kReadWrite };

// Which file a name or an open file is (device and inode): two names, a link and its
// target, or a path and an open descriptor are the same file when their identities match.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What the system says of a path: its kind, size, modification time (seconds since 1970),
// permission bits (rwx of owner, group, others) and identity.
struct PathFacts {
  bool is_regular = false;
  bool is_directory = false;
  bool is_link = false;  // only when links are not followed
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
  std::uint32_t permission_bits = 0;
  FileIdentity identity;
};

// An open file as one file system implements it. Closed when destroyed.
class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Reads up to n bytes at offset; fewer at the end of the file (0 at or past it).
  virtual Result<std::size_t> ReadAt(std::uint64_t offset, void* buf, std::size_t n) const = 0;
  // Writes all n bytes at offset, extending the file as needed.
  virtual Status WriteAt(std::uint64_t offset, const void* buf, std::size_t n) = 0;
  virtual Result<std::uint64_t> Size() const = 0;
  virtual Status Truncate(std::uint64_t size) = 0;
  virtual Status Sync() = 0;
  // Byte-range write lock, one attempt, no waiting; AccessDenied when another holder has it.
  virtual Status TryLock(std::uint64_t offset, std::uint64_t length) = 0;
  virtual Status Unlock(std::uint64_t offset, std::uint64_t length) = 0;
  virtual FileIdentity Identity() const = 0;
  // The descriptor a child program may be given as a standard stream; -1 when there is none.
  virtual int descriptor() const = 0;
};

class File {
 public:
  File() = default;
  // `path`: the host path it was opened by; `size_at_open`: its size then.
  File(std::unique_ptr<FileHandle> handle, std::string path, std::uint64_t size_at_open)
      : handle_(std::move(handle)), path_(std::move(path)), size_at_open_(size_at_open) {}
  File(File&&) noexcept = default;
  File& operator=(File&&) noexcept = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }
  // The descriptor for a child program's standard streams (-1 when not open or none).
  int fd() const { return handle_ ? handle_->descriptor() : -1; }
  // The file's size when it was opened (the stat the open makes anyway).
  std::uint64_t size_at_open() const { return size_at_open_; }
  // The identity of the open file (zeros when it is not open).
  FileIdentity Identity() const { return handle_ ? handle_->Identity() : FileIdentity{}; }

  // Reads up to n bytes at offset; fewer at the end of the file (0 at or past it).
  Result<std::size_t> ReadAt(std::uint64_t offset, void* buf, std::size_t n) const;
  // Writes all n bytes at offset, extending the file as needed.
  Status WriteAt(std::uint64_t offset, const void* buf, std::size_t n);
  Status WriteAt(std::uint64_t offset, const Bytes& b) { return WriteAt(offset, b.data(), b.size()); }
  // Appends at the end of the file (O_APPEND semantics are not used; the end is read first).
  Status Append(const void* buf, std::size_t n);
  Result<std::uint64_t> Size() const;
  Status Truncate(std::uint64_t size);
  Status Sync();
  // Byte-range write lock, one attempt, no waiting: AccessDenied when another holder has
  // it. Open-file-description locks: they conflict with classic fcntl locks of other
  // programs and stay held when another descriptor of the same file is closed.
  Status TryLock(std::uint64_t offset, std::uint64_t length);
  Status Unlock(std::uint64_t offset, std::uint64_t length);
  void Close() { handle_.reset(); }

 private:
  std::unique_ptr<FileHandle> handle_;
  std::string path_;
  std::uint64_t size_at_open_ = 0;
};

enum class EntryKind { kAny, kRegularFile, kDirectory };
struct DirEntry {
  std::string name;
  bool is_dir = false;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
};
// '*'/'?' match, case-insensitive, of a whole name.
bool MatchPattern(std::string_view pattern, std::string_view name);

// Up to `limit` bytes from the start of an open file.
std::string ReadFileText(const File& file, std::size_t limit = 1u << 20);
// Its last `limit` bytes (all of a shorter file).
std::string ReadFileTail(const File& file, std::size_t limit);

}  // namespace plim
