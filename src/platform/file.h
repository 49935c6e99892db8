// Files on the host: an RAII handle with positional reads and writes, byte-range locks and
// the whole-file and directory operations the door uses. Every path given here is a host
// path (see dos_path.h) and is resolved case-insensitively (exact match first), so the BBS's
// files are found whatever case the BBS or a tosser gave them. Opens never deny sharing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

class File;
Result<File> OpenScratchFile();

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file.
  static Result<File> Open(std::string_view path, OpenMode mode);
  // Creates the file (or truncates an existing one), read/write. `lower_new`: a name that
  // does not exist in any case is created in lower case.
  static Result<File> Create(std::string_view path, bool lower_new = false);
  // Opens read/write, creating an empty file when none exists (never truncates).
  static Result<File> OpenOrCreate(std::string_view path, bool lower_new = false);
  // Opens an existing regular file for reading (links followed). A directory, a device, a
  // FIFO or a socket is refused (Invalid) without waiting: opening a FIFO never blocks.
  static Result<File> OpenRegular(std::string_view path);

  // The identity of the open file (zeros when it is not open).
  FileIdentity Identity() const;
  // Open and OpenOrCreate of a path exactly as given: a name already resolved or found on
  // disk (no case resolution).
  static Result<File> OpenOnDisk(std::string_view path, OpenMode mode);
  static Result<File> OpenOrCreateOnDisk(std::string_view path);

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  // The file's size when it was opened (the stat the open makes anyway).
  std::uint64_t size_at_open() const { return size_at_open_; }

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
  void Close();

 private:
  friend Result<File> OpenScratchFile();
  File(int fd, std::string path, std::uint64_t size = 0) : fd_(fd), path_(std::move(path)), size_at_open_(size) {}
  static File Adopt(int fd, std::string path, std::uint64_t size = 0) { return File(fd, std::move(path), size); }
  static Result<File> OpenPath(const std::string& path, int flags);
  int fd_ = -1;
  std::string path_;
  std::uint64_t size_at_open_ = 0;
};

Result<Bytes> ReadWholeFile(std::string_view path);
// Writes through a temporary file in the same directory renamed over the target.
Status WriteWholeFileAtomic(std::string_view path, const Bytes& bytes, bool lower_new = false);
Status WriteWholeFile(std::string_view path, const Bytes& bytes, bool lower_new = false);
Status AppendToFile(std::string_view path, std::string_view text, bool lower_new = false);

// What stat says of a path exactly as given (links followed); nullopt when nothing is there.
struct PathFacts {
  bool is_regular = false;
  bool is_directory = false;
  std::uint64_t size = 0;
};
std::optional<PathFacts> StatOnDisk(std::string_view path);

bool IsRegularFile(std::string_view path);
// The identity of the file a path names (links followed); nothing when it does not exist.
std::optional<FileIdentity> IdentityOf(std::string_view path);
bool IsDirectory(std::string_view path);
bool PathExistsOnDisk(std::string_view path);
Result<std::uint64_t> FileSize(std::string_view path);
Status RemoveFile(std::string_view path);
Status RemoveDirectory(std::string_view path);
// Removes a directory tree (used for the door's own work directories only).
Status RemoveTree(std::string_view path);
Status RenameFile(std::string_view from, std::string_view to);
Status CopyFileTo(std::string_view from, std::string_view to);
Status MakeDirectory(std::string_view path);
// Makes every missing directory of the path.
Status MakeDirectories(std::string_view path);
Status ChangeDirectory(std::string_view path);
std::string CurrentDirectory();
// Modification time, seconds since 1970 (0 when unknown).
std::int64_t ModificationTime(std::string_view path);
// The permission bits (rwx of owner, group, others) of a file or directory; nothing when
// there is none.
std::optional<std::uint32_t> PermissionBits(std::string_view path);
Status SetPermissionBits(std::string_view path, std::uint32_t bits);
// The bits a new file in `dir` gets by default: 0666 without the umask, and no more than
// the directory grants its owner, group and others.
std::uint32_t NewFileBitsIn(std::string_view dir);

enum class EntryKind { kAny, kRegularFile, kDirectory };
struct DirEntry {
  std::string name;
  bool is_dir = false;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
};
// '*'/'?' match, case-insensitive, of a whole name.
bool MatchPattern(std::string_view pattern, std::string_view name);
// Entries of `dir` matching `pattern` (no "." or ".."), sorted by name.
std::vector<DirEntry> FindFiles(std::string_view dir, std::string_view pattern,
                                EntryKind kind = EntryKind::kRegularFile);

// A new, unique empty file in `dir` whose name starts with `prefix` (mkstemp).
Result<std::string> MakeTempFile(std::string_view dir, std::string_view prefix);

// A scratch file with no name in the system's temporary directory, gone when closed: the
// place a child program's messages go while it runs (a pipe could fill up and stall it).
Result<File> OpenScratchFile();
// Up to `limit` bytes from the start of an open file.
std::string ReadFileText(const File& file, std::size_t limit = 1u << 20);
// Its last `limit` bytes (all of a shorter file).
std::string ReadFileTail(const File& file, std::size_t limit);

}  // namespace plim
