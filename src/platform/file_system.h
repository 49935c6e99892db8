// FileSystem: every file service the door uses, behind one interface, so that a test can
// put a wrapper between the door and the disk that fails chosen calls with chosen errors
// (a full disk, access denied, a lock held elsewhere, a short read) while the rest goes
// to the real file system. main builds the real one (MakePosixFileSystem) and hands it
// down as it hands down the Clock; nothing in the door opens, lists or removes a file any
// other way.
//
// The interface has two floors:
// - the virtual primitives, one system call's worth each, on paths exactly as given ("on
//   disk": no case resolution), plus the case resolution itself and the few facts of the
//   process the door asks (current directory, file-creation mask, environment values);
// - the helpers the door calls (Open, ReadWholeFile, IsRegularFile, FindFiles, ...), built
//   here on the primitives once for every implementation, so a fault injected into a
//   primitive shows in every helper that uses it.
//
// Paths given to the helpers are host paths (dos_path.h) and are resolved case-insensitively
// (exact match first), so the BBS's files are found whatever case the BBS or a tosser gave
// them. Opens never deny sharing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_codec.h"
#include "platform/directory_listing.h"
#include "platform/file.h"
#include "platform/owned_directory.h"
#include "platform/status.h"

namespace plim {

// How OpenFileOnDisk opens a file.
struct FileOpening {
  OpenMode mode = OpenMode::kRead;
  bool create = false;     // made when missing
  bool truncate = false;   // emptied when it exists
  bool exclusive = false;  // with `create`: Exists when the name is taken
  // A read-only open that never waits: a FIFO in place of a file opens at once.
  bool no_wait = false;
  // Read-only, links followed; anything but a regular file (a directory, device, FIFO or
  // socket) is refused (Invalid, "<path> is not a regular file") without waiting.
  bool regular_only = false;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // ---- primitives ----
  // The path as it exists on disk: each component matched exactly, else case-insensitively
  // in its directory; from the first unmatched component on, the rest as given (so the
  // result also names where a new file of that name would go).
  virtual std::string ResolveCase(std::string_view host_path) = 0;
  // The path to create: an existing case variant is reused; otherwise the last component
  // is lower-cased when `lower_new` (the case the Linux FidoNet software uses).
  virtual std::string ResolveForCreate(std::string_view host_path, bool lower_new) = 0;

  // Opens `path`; a directory is refused (Invalid, EISDIR).
  virtual Result<File> OpenFileOnDisk(const std::string& path, const FileOpening& how) = 0;
  // Appends `text` to `path` (created when missing) in one write at the end, as the logs
  // that several nodes share need.
  virtual Status AppendOnDisk(const std::string& path, std::string_view text) = 0;
  // What stat says of `path` (links followed); NotFound when nothing is there.
  virtual Result<PathFacts> StatOnDisk(const std::string& path) = 0;
  // The same without following a link: a link is itself (is_link), a dangling one too.
  virtual Result<PathFacts> StatLinkOnDisk(const std::string& path) = 0;
  // Whether this process may run `path` as a program.
  virtual bool IsExecutableOnDisk(const std::string& path) = 0;
  // The directory's entries and its change stamp; nullopt when it cannot be read.
  virtual std::optional<DirectoryListing> ReadDirectory(const std::string& dir) = 0;
  // The directory's stamp now; nullopt when it is gone or not a directory.
  virtual std::optional<DirectoryStamp> DirectoryStampOf(const std::string& dir) = 0;
  virtual Status RemoveOnDisk(const std::string& path) = 0;           // a file or link
  virtual Status RemoveDirectoryOnDisk(const std::string& path) = 0;  // an empty directory
  virtual Status RenameOnDisk(const std::string& from, const std::string& to) = 0;
  // A second name `to` for the file `from`; Exists when `to` is taken (never replaced).
  virtual Status LinkOnDisk(const std::string& from, const std::string& to) = 0;
  virtual Status MakeDirectoryOnDisk(const std::string& path) = 0;
  virtual Status SetPermissionBitsOnDisk(const std::string& path, std::uint32_t bits) = 0;
  // A new, unique empty file in `dir` whose name starts with `prefix`, with the mode any
  // other new file gets (the BBS and tossers must read it); its path.
  virtual Result<std::string> MakeTempFileOnDisk(const std::string& dir, std::string_view prefix) = 0;
  // A scratch file with no name in the system's temporary directory, gone when closed: the
  // place a child program's messages go while it runs (a pipe could fill up and stall it).
  virtual Result<File> OpenScratchFile() = 0;
  // A directory of the door's own, or one the sysop configured (OwnedDirectory::Open and
  // OpenConfigured: see owned_directory.h for what each follows).
  virtual Result<OwnedDirectory> OpenOwnedDirectory(std::string_view path) = 0;
  virtual Result<OwnedDirectory> OpenConfiguredDirectory(std::string_view path) = 0;

  virtual std::string CurrentDirectory() = 0;  // "." when unknown
  virtual Status ChangeDirectoryOnDisk(const std::string& path) = 0;
  // The process's file-creation mask.
  virtual std::uint32_t CreationMask() = 0;
  // An environment value (PATH, COMSPEC, where the BBS is installed); nullopt when unset.
  virtual std::optional<std::string> EnvironmentValue(std::string_view name) = 0;
  // The path of the running program; empty when unknown.
  virtual std::string OwnProgramPath() = 0;

  // ---- the door's file services, on the primitives ----
  // Opens an existing file.
  Result<File> Open(std::string_view path, OpenMode mode);
  // Creates the file (or truncates an existing one), read/write. `lower_new`: a name that
  // does not exist in any case is created in lower case.
  Result<File> Create(std::string_view path, bool lower_new = false);
  // Opens read/write, creating an empty file when none exists (never truncates).
  Result<File> OpenOrCreate(std::string_view path, bool lower_new = false);
  // Opens an existing regular file for reading (links followed); anything else is refused
  // (Invalid) without waiting: opening a FIFO never blocks.
  Result<File> OpenRegular(std::string_view path);
  // Open and OpenOrCreate of a path exactly as given: a name already resolved or found on
  // disk (no case resolution). A read-only open never waits on a FIFO.
  Result<File> OpenOnDisk(std::string_view path, OpenMode mode);
  Result<File> OpenOrCreateOnDisk(std::string_view path);

  Result<Bytes> ReadWholeFile(std::string_view path);
  Status WriteWholeFile(std::string_view path, const Bytes& bytes, bool lower_new = false);
  // Writes through a temporary file in the same directory renamed over the target (which
  // keeps its permission bits); a failure leaves the target as it was.
  Status WriteWholeFileAtomic(std::string_view path, const Bytes& bytes, bool lower_new = false);
  Status AppendToFile(std::string_view path, std::string_view text, bool lower_new = false);
  Status CopyFileTo(std::string_view from, std::string_view to);

  // Facts of a path found in any case (links followed).
  Result<PathFacts> Facts(std::string_view path);
  bool IsRegularFile(std::string_view path);
  bool IsDirectory(std::string_view path);
  bool PathExistsOnDisk(std::string_view path);
  // Whether `path` exactly as given names anything, a dangling link included.
  bool EntryExists(std::string_view path);
  Result<std::uint64_t> FileSize(std::string_view path);
  // The identity of the file a path names (links followed); nothing when it does not exist.
  std::optional<FileIdentity> IdentityOf(std::string_view path);
  // The permission bits of a file or directory; nothing when there is none.
  std::optional<std::uint32_t> PermissionBits(std::string_view path);
  Status SetPermissionBits(std::string_view path, std::uint32_t bits);
  // The bits a new file in `dir` gets by default: 0666 without the umask, and no more than
  // the directory grants its owner, group and others.
  std::uint32_t NewFileBitsIn(std::string_view dir);

  Status RemoveFile(std::string_view path);
  Status RemoveDirectory(std::string_view path);
  // Removes a directory tree (used for the door's own work directories only); links inside
  // are removed, never followed.
  Status RemoveTree(std::string_view path);
  Status RenameFile(std::string_view from, std::string_view to);
  Status MakeDirectory(std::string_view path);
  // Makes every missing directory of the path.
  Status MakeDirectories(std::string_view path);
  Status ChangeDirectory(std::string_view path);

  // Entries of `dir` matching `pattern` (no "." or ".."), sorted by name; links followed.
  std::vector<DirEntry> FindFiles(std::string_view dir, std::string_view pattern,
                                  EntryKind kind = EntryKind::kRegularFile);
  // The directory exists and this process may create files in it.
  bool IsWritableDirectory(std::string_view path);
  // A new, unique empty file in `dir` (found in any case) whose name starts with `prefix`.
  Result<std::string> MakeTempFile(std::string_view dir, std::string_view prefix);
};

}  // namespace plim
