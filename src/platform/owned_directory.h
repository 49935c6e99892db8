// OwnedDirectory: a directory the door makes, empties or removes itself (the node's work
// directory, the upload directories, "bad"), held open by descriptor. It is opened without
// following a symbolic link, so a link that someone put where the door expects one of its
// own directories is refused instead of followed to the BBS's files; and everything the
// door removes or moves inside it goes by name relative to that descriptor (unlinkat,
// renameat), never by a path looked up again after a check. Entries are looked at with
// lstat semantics: a link inside is a link, removed as such and never followed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace plim {

enum class OwnedEntryKind { kFile, kDirectory, kLink, kOther };

struct OwnedEntry {
  std::string name;
  OwnedEntryKind kind = OwnedEntryKind::kOther;
  std::uint64_t size = 0;  // st_size of the entry itself (of the link, for a link)
  std::int64_t mtime = 0;  // modification time, seconds since 1970
};

// Who may enter a directory the door makes: kShared as the process's umask allows, kPrivate
// the door's user alone (the upload directories, where a caller's files are unpacked).
enum class DirectoryAccess { kShared, kPrivate };

class OwnedDirectory {
 public:
  OwnedDirectory() = default;
  ~OwnedDirectory();
  OwnedDirectory(OwnedDirectory&& other) noexcept;
  OwnedDirectory& operator=(OwnedDirectory&& other) noexcept;
  OwnedDirectory(const OwnedDirectory&) = delete;
  OwnedDirectory& operator=(const OwnedDirectory&) = delete;

  // The door opens these through its FileSystem (OpenConfiguredDirectory,
  // OpenOwnedDirectory), which finds `path` in any case first; here it is taken as on disk.
  // A directory the sysop named in the configuration (WorkDirectory): links on the way and
  // at its end are followed, as the sysop set them up.
  static Result<OwnedDirectory> OpenConfigured(std::string_view path);
  // A directory of the door's own at `path`: links before its last component are followed,
  // the last component itself must be a directory, not a link. A link gives an Invalid
  // status whose text says so ("<path> is a symbolic link").
  static Result<OwnedDirectory> Open(std::string_view path);

  // The directory `name` (one path component, found in any case) inside this one, never
  // through a link; made with `access` when it is missing and `create` is set.
  Result<OwnedDirectory> Sub(std::string_view name, bool create,
                             DirectoryAccess access = DirectoryAccess::kShared) const;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The path it was opened by (a host path), for messages and for programs run inside it.
  const std::string& path() const { return path_; }

  // The entries ("." and ".." left out), sorted by name.
  std::vector<OwnedEntry> Entries() const;
  // Whether a regular file `name` is directly inside (links are not files).
  bool HasFile(std::string_view name) const;
  // The bytes of all regular files inside, subdirectories included; links not followed.
  std::uint64_t FileBytes() const;

  // Removes `name`: a file or link is unlinked, a directory emptied and removed, nothing
  // followed. A name that is not there is no error.
  Status RemoveEntry(std::string_view name) const;
  // Removes every entry.
  Status RemoveAll() const;
  // Removes the regular files directly inside, leaving links, subdirectories and (when
  // `keep_hidden`) names beginning with '.'; the first failure is returned, the rest still
  // removed.
  Status RemoveFiles(bool keep_hidden) const;

  // Moves `name` of `from` into this directory as `new_name`. Never replaces an entry:
  // Exists when `new_name` is taken.
  Status MoveHere(const OwnedDirectory& from, std::string_view name, std::string_view new_name) const;

 private:
  OwnedDirectory(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void Close();
  int fd_ = -1;
  std::string path_;
};

}  // namespace plim
