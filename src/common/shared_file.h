// SharedFiles: the file layer under the message bases. The BBS, mail tossers and other
// nodes use the same files at the same time, so every open, read and write is retried while
// the system answers "access denied" (150 attempts), byte-range locks are retried 150 times
// 100 ms apart (through the Clock, so tests need not sleep), and the whole-operation helpers
// open a named file, move one block at an offset and close it again.
//
// Names may be door paths (C:\MAX\MSG\MUFFIN, drive letters through the PathMap) or host
// paths; both are resolved case-insensitively, and a file that does not exist in any case
// is created with a lower-case name (as the Linux mail software sharing the bases does).
// The object keeps the listings of the directories it resolved names in (DirectoryCache),
// so a BBS of thousands of areas costs no directory read per file.
//
// Results are DOS error codes: 0 success, 2 file not found, 3 path not found, 5 access
// denied, 33 lock violation, 100 short read, 101 short write / disk full, 10 no memory for
// a work buffer. The code of the last operation that gave one is kept in the object
// (LastFileError), never in a global.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_sink.h"
#include "platform/clock.h"
#include "platform/directory_cache.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace plim {

inline constexpr int kFileRetries = 150;
inline constexpr int kLockRetryDelayMs = 100;
// Longest name the door's text fields hold; longer names are "path not found".
inline constexpr std::size_t kMaxNameLength = 255;

namespace file_error {
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kNoLocking = 1;  // the platform offers no locking
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kNoMemory = 10;
inline constexpr std::uint16_t kLockViolation = 33;
inline constexpr std::uint16_t kShortRead = 100;
inline constexpr std::uint16_t kShortWrite = 101;
}  // namespace file_error

// The DOS code of a platform status (0 when ok).
std::uint16_t FileErrorCode(const Status& s);
// The DOS code of one lock or unlock attempt: 33 when another holder has the range, 1 when
// the file system offers no locking, else FileErrorCode.
std::uint16_t LockAttemptCode(const Status& s);

class SharedFiles {
 public:
  // Every file is reached through `fs`. `notices` receives the "Error writing" line of a
  // failed WriteFileAt (the local console line of the DOS door); may be null.
  SharedFiles(FileSystem& fs, const PathMap& paths, Clock& clock, LogSink* notices = nullptr)
      : fs_(fs), paths_(paths), clock_(clock), notices_(notices), names_(fs) {}

  std::uint16_t LastFileError() const { return last_error_; }
  void ClearFileError() { last_error_ = 0; }
  // The host path of a door (or host) path, before case resolution.
  std::string HostPath(std::string_view name) const { return paths_.ToHost(name); }
  // A host path as it is on disk (case resolved through the kept listings).
  std::string OnDisk(std::string_view host_path) { return names_.Resolve(host_path); }
  // Reads a directory (a host path as on disk) afresh; a listing kept for resolutions in
  // it is renewed. Nullopt when it cannot be read.
  std::optional<std::vector<ListedEntry>> ListDirectory(const std::string& host_dir) {
    return names_.ReadAfresh(host_dir);
  }
  // The kept listings (tests and benchmarks count their reads).
  const DirectoryCache& directories() const { return names_; }
  const PathMap& paths() const { return paths_; }
  Clock& clock() { return clock_; }
  FileSystem& file_system() { return fs_; }

  // Opens an existing file; retried while access is denied. Never exclusive.
  bool OpenWithRetry(std::string_view name, OpenMode mode, File* file);
  // The same for a file whose host path a directory listing gave (no case resolution).
  bool OpenFoundWithRetry(const std::string& path, OpenMode mode, File* file);
  // Reads up to count bytes at offset (*got: how many arrived; a short read at the end
  // of the file is no error). Retried while access is denied.
  bool ReadWithRetry(const File& file, std::uint64_t offset, void* buf, std::size_t count, std::size_t* got);
  bool WriteWithRetry(File& file, std::uint64_t offset, const void* buf, std::size_t count);

  // 0 when the range is locked (or the platform offers no locking); else the code, after
  // 150 attempts 100 ms apart while another holder has it (33).
  std::uint16_t LockRange(File& file, std::uint64_t offset, std::uint64_t length);
  std::uint16_t UnlockRange(File& file, std::uint64_t offset, std::uint64_t length);

  // Size in bytes; -1 when there is no such file (or it is a directory).
  std::int64_t FileSizeOf(std::string_view name);
  // A regular file of that name exists.
  bool BaseFileExists(std::string_view name);
  // A file or directory exists; one trailing '\' or '/' is ignored.
  bool PathExists(std::string_view path);

  // Opens read-only, reads length bytes at offset, closes. A missing file leaves the
  // buffer unchanged and gives its code; fewer bytes than asked give 100.
  std::uint16_t ReadFileAt(std::string_view name, void* buf, std::size_t length, std::uint64_t offset);
  // Opens (creating when missing) read/write, writes length bytes at offset, closes.
  std::uint16_t WriteFileAt(std::string_view name, const void* buf, std::size_t length, std::uint64_t offset);
  // WriteFileAt at offset 0 (length 0: creates an empty file, or leaves one unchanged).
  std::uint16_t CreateFileWith(std::string_view name, const void* buf, std::size_t length);
  // Appends zero bytes (8000 at a time) until the file has `size` bytes; creates it when
  // missing; a file already that long is left unchanged.
  std::uint16_t ExtendFileTo(std::string_view name, std::uint64_t size);
  // Creates every missing directory of the path; true when the whole path exists after.
  bool MakePath(std::string_view path);
  // The host path of a new, empty, uniquely named file in the directory; empty when none
  // can be made.
  std::string TempFileName(std::string_view directory);
  // Gives the file `created` (new, made by the door) the permission bits of `like`, a file
  // of the same base that the BBS or a tosser made, so that the door opens no base wider
  // than they do (private mail stays private). Without `like` (empty, or no such file: a
  // new base) the default of its directory (NewFileBitsIn). Failures are ignored.
  void MatchPermissions(std::string_view created, std::string_view like);

 private:
  std::uint16_t Record(std::uint16_t code) { return last_error_ = code; }
  // Opens `name` read/write (with the retries of OpenWithRetry) or creates it when it does
  // not exist; false with the error recorded.
  bool OpenOrCreateForWrite(std::string_view name, File* file);
  bool NameTooLong(std::string_view name) const { return name.size() > kMaxNameLength; }

  // The host path of `name` as on disk.
  std::string OnDiskPathOf(std::string_view name) { return names_.Resolve(HostPath(name)); }
  bool IsDirectoryOnDisk(std::string_view host_path);

  FileSystem& fs_;
  const PathMap& paths_;
  Clock& clock_;
  LogSink* notices_;
  DirectoryCache names_;
  std::uint16_t last_error_ = 0;
};

}  // namespace plim
