/*
 * Holds directories open by descriptor and lists, measures, empties and fills them with calls
 * relative to it. Open and Sub end in OpenDirectoryAt, which refuses a link, while OpenConfigured
 * opens the path with links followed. Listing goes through EntriesOf, which returns a finished
 * list, so the removals can delete entries while they loop over it. RemoveEntryAt and RemoveAllAt
 * call each other down the tree, and MoveHere tries a rename first, then a hard link or a copy,
 * depending on the error. An fd_ of -1 means not open, and the public operations test for it
 * before they touch the disk.
 */
#include "platform/owned_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/dos_path.h"

namespace plim {

namespace {

// O_NOFOLLOW is left out here because configured directories and parents may be links;
// OpenDirectoryAt adds it.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// Trees deeper than this are not walked: every level holds a descriptor while it is.
constexpr int kMaxDepth = 64;

// Keeps the descriptor-relative calls inside their directory: "a/b" or ".." would lead out of it,
// and an absolute name makes the system ignore the descriptor altogether.
bool IsOneComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

Status LinkRefused(const std::string& path) {
  return Status::Invalid(path + " is a symbolic link");
}

// The failure of a removal, or none when the entry was gone already.
Status UnlessGone(int err, const std::string& path) {
  // An entry that vanished between listing and unlinking is already in the wanted state, so
  // not-found counts as success.
  Status s = Status::FromErrno(err, path);
  return s.kind() == ErrorKind::kNotFound ? Status::Ok() : s;
}

// Opens `name` in `dir_fd` as a directory, never through a link.
Result<int> OpenDirectoryAt(int dir_fd, const std::string& name, const std::string& path) {
  int fd;
  do {
    fd = ::openat(dir_fd, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
  } while (fd < 0 && Interrupted(errno));
  if (fd >= 0) return fd;
  // Saved first, because the fstatat below may overwrite errno.
  const int err = errno;
  // O_NOFOLLOW refuses a link at the end; say so rather than the system's word for it.
  struct stat st {};
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    return LinkRefused(path);
  return Status::FromErrno(err, path);
}

// A stream over the entries of `dir_fd` from the first (a copy of the descriptor, which
// shares its position with the original: hence the rewind); nullptr when none.
DIR* ReadEntries(int dir_fd) {
  // closedir also closes the descriptor it was given, so the stream gets the copy and dir_fd stays
  // open for the caller.
  const int copy = ::dup(dir_fd);
  if (copy < 0) return nullptr;
  DIR* d = ::fdopendir(copy);
  if (!d) {
    ::close(copy);
    return nullptr;
  }
  ::rewinddir(d);
  return d;
}

// The entry of `dir_fd` whose name equals `name` ignoring case; `name` itself when none.
std::string NameInAnyCase(int dir_fd, const std::string& name) {
  DIR* d = ReadEntries(dir_fd);
  if (!d) return name;
  std::string found = name;
  while (struct dirent* e = ::readdir(d)) {
    // The first match in directory order wins, which is not sorted: with "BAD" and "Bad" both
    // present, either may be returned for "bad".
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

OwnedEntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return OwnedEntryKind::kFile;
  if (S_ISDIR(mode)) return OwnedEntryKind::kDirectory;
  if (S_ISLNK(mode)) return OwnedEntryKind::kLink;
  return OwnedEntryKind::kOther;
}

// A directory that cannot be read gives an empty list, the same as an empty one; callers get no
// error from here.
std::vector<OwnedEntry> EntriesOf(int dir_fd) {
  std::vector<OwnedEntry> out;
  DIR* d = ReadEntries(dir_fd);
  if (!d) return out;
  while (struct dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // An entry removed since readdir returned it cannot be examined any more and is left out.
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    out.push_back({name, KindOf(st.st_mode), static_cast<std::uint64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtime)});
  }
  ::closedir(d);
  // Names compare byte by byte, so capitals come before small letters: "Zoo" before "abc".
  std::sort(out.begin(), out.end(), [](const OwnedEntry& a, const OwnedEntry& b) { return a.name < b.name; });
  return out;
}

Status RemoveAllAt(int dir_fd, const std::string& path, int depth);

Status RemoveEntryAt(int dir_fd, const std::string& path, const std::string& name, int depth) {
  struct stat st {};
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return UnlessGone(errno, JoinPath(path, name));
  if (S_ISDIR(st.st_mode)) {
    // depth counts the directories entered below the starting one, which is 0. A subdirectory
    // found at depth 63 is still entered and its contents handled at 64; one found at depth 64 is
    // refused, even when empty.
    if (depth >= kMaxDepth) return Status::Invalid(JoinPath(path, name) + " is nested too deeply to remove");
    Result<int> sub = OpenDirectoryAt(dir_fd, name, JoinPath(path, name));
    if (!sub.ok()) return sub.status();
    Status s = RemoveAllAt(*sub, JoinPath(path, name), depth + 1);
    ::close(*sub);
    // When something inside could not be removed, that error is returned; trying rmdir would only
    // replace it with a "not empty" one.
    if (!s.ok()) return s;
    if (::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) != 0) return UnlessGone(errno, JoinPath(path, name));
    return Status::Ok();
  }
  if (::unlinkat(dir_fd, name.c_str(), 0) != 0) return UnlessGone(errno, JoinPath(path, name));
  return Status::Ok();
}

Status RemoveAllAt(int dir_fd, const std::string& path, int depth) {
  // A failure does not stop the loop: the other entries are still tried, and the earliest error is
  // the one reported.
  Status first;
  for (const OwnedEntry& e : EntriesOf(dir_fd)) {
    Status s = RemoveEntryAt(dir_fd, path, e.name, depth);
    if (!s.ok() && first.ok()) first = s;
  }
  return first;
}

// The total is a best effort: a subdirectory that cannot be opened, or one found at depth 64, adds
// nothing and gives no error. A file with two hard links in the tree is counted twice.
std::uint64_t FileBytesAt(int dir_fd, int depth) {
  std::uint64_t total = 0;
  for (const OwnedEntry& e : EntriesOf(dir_fd)) {
    if (e.kind == OwnedEntryKind::kFile) total += e.size;
    if (e.kind != OwnedEntryKind::kDirectory || depth >= kMaxDepth) continue;
    Result<int> sub = OpenDirectoryAt(dir_fd, e.name, e.name);
    if (!sub.ok()) continue;
    total += FileBytesAt(*sub, depth + 1);
    ::close(*sub);
  }
  return total;
}

// Copies `name` of `from_fd` to a new `new_name` of `to_fd` (across file systems), then
// removes the original.
Status CopyAcross(int from_fd, const std::string& name, int to_fd, const std::string& new_name,
                  const std::string& target_path) {
  // A link as source fails here instead of having its target copied. A directory does open, but
  // reading it fails with EISDIR, so the target made below is removed again and the error
  // returned.
  const int in = ::openat(from_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return Status::FromErrno(errno, name);
  // O_EXCL keeps the promise never to replace: a taken name fails. The new file gets 0666 less the
  // umask, not the permissions or times of the original.
  const int out =
      ::openat(to_fd, new_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0) {
    // close may change errno, so it is kept for the status.
    const int err = errno;
    ::close(in);
    return Status::FromErrno(err, target_path);
  }
  Status s;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && Interrupted(errno)) continue;
    if (n <= 0) {
      if (n < 0) s = Status::FromErrno(errno, name);
      break;
    }
    // write may take less than asked: if it takes 4096 of 65536 bytes, done becomes 4096 and the
    // next round writes the remaining 61440.
    for (ssize_t done = 0; done < n && s.ok();) {
      const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && Interrupted(errno)) continue;
      if (w < 0)
        s = Status::FromErrno(errno, target_path);
      else
        done += w;
    }
    if (!s.ok()) break;
  }
  ::close(in);
  // Some file systems report a failed write only at close, so the result counts. The original is
  // unlinked only after this has passed.
  if (::close(out) != 0 && s.ok()) s = Status::FromErrno(errno, target_path);
  // The target was created by this call, so removing the partial copy cannot hit someone else's
  // file; the original is still in place.
  if (!s.ok()) {
    (void)::unlinkat(to_fd, new_name.c_str(), 0);
    return s;
  }
  (void)::unlinkat(from_fd, name.c_str(), 0);
  return Status::Ok();
}

}  // namespace

OwnedDirectory::~OwnedDirectory() {
  Close();
}

OwnedDirectory::OwnedDirectory(OwnedDirectory&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) {
  // The source gives up the descriptor; otherwise both destructors would close the same number.
  o.fd_ = -1;
}

OwnedDirectory& OwnedDirectory::operator=(OwnedDirectory&& o) noexcept {
  // Without this test, assigning an object to itself would close the descriptor it is meant to
  // keep.
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

void OwnedDirectory::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting makes a second Close do nothing instead of closing a number that may since belong to
  // another file.
  fd_ = -1;
}

Result<OwnedDirectory> OwnedDirectory::OpenConfigured(std::string_view path) {
  const std::string p(path);
  int fd;
  do {
    fd = ::open(p.c_str(), kDirectoryFlags);
  } while (fd < 0 && Interrupted(errno));
  if (fd < 0) return Status::FromErrno(errno, p);
  return OwnedDirectory(fd, p);
}

Result<OwnedDirectory> OwnedDirectory::Open(std::string_view path) {
  const std::string p(path);
  const std::string name = BaseName(p);
  if (!IsOneComponent(name)) return OpenConfigured(p);  // "/" or "..": no link to refuse
  const std::string parent = DirName(p);
  int parent_fd;
  do {
    // Links in the parent path are followed here; only the last component is opened under the
    // stricter rule. An empty parent means the current directory.
    parent_fd = ::open(parent.empty() ? "." : parent.c_str(), kDirectoryFlags);
  } while (parent_fd < 0 && Interrupted(errno));
  if (parent_fd < 0) return Status::FromErrno(errno, parent);
  Result<int> fd = OpenDirectoryAt(parent_fd, name, p);
  ::close(parent_fd);
  if (!fd.ok()) return fd.status();
  return OwnedDirectory(*fd, p);
}

Result<OwnedDirectory> OwnedDirectory::Sub(std::string_view name_in, bool create,
                                           DirectoryAccess access) const {
  if (fd_ < 0) return Status::Invalid("directory not open");
  const std::string name(name_in);
  if (!IsOneComponent(name)) return Status::Invalid("not a directory name: " + name);
  std::string actual = name;
  struct stat st {};
  // The exact spelling is tried first, so the directory is scanned only when that is missing, and
  // an exact match wins over one that differs in case.
  if (::fstatat(fd_, actual.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) actual = NameInAnyCase(fd_, name);
  // Only a missing name leads to mkdirat. After any other failure, such as denied access, the open
  // below reports the error.
  if (create && ::fstatat(fd_, actual.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
      ErrorKindOf(errno) == ErrorKind::kNotFound) {
    // The umask still cuts these bits: 0777 under umask 022 gives 0755.
    const mode_t mode = access == DirectoryAccess::kPrivate ? 0700 : 0777;
    // Someone else making the name at the same moment is fine: it is opened (and checked) below.
    if (::mkdirat(fd_, actual.c_str(), mode) != 0 && ErrorKindOf(errno) != ErrorKind::kExists)
      return Status::FromErrno(errno, JoinPath(path_, actual));
  }
  Result<int> fd = OpenDirectoryAt(fd_, actual, JoinPath(path_, actual));
  if (!fd.ok()) return fd.status();
  // The mode given to mkdirat affects only a new directory; this asks for 0700 on one that already
  // existed too.
  if (access == DirectoryAccess::kPrivate) (void)::fchmod(*fd, 0700);
  return OwnedDirectory(*fd, JoinPath(path_, actual));
}

std::vector<OwnedEntry> OwnedDirectory::Entries() const {
  return fd_ < 0 ? std::vector<OwnedEntry>{} : EntriesOf(fd_);
}

// The name must match exactly, unlike in Sub, which also searches ignoring case.
bool OwnedDirectory::HasFile(std::string_view name) const {
  struct stat st {};
  return fd_ >= 0 && IsOneComponent(name) &&
         ::fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

std::uint64_t OwnedDirectory::FileBytes() const {
  return fd_ < 0 ? 0 : FileBytesAt(fd_, 0);
}

Status OwnedDirectory::RemoveEntry(std::string_view name) const {
  if (fd_ < 0) return Status::Invalid("directory not open");
  if (!IsOneComponent(name)) return Status::Invalid("not an entry name: " + std::string(name));
  return RemoveEntryAt(fd_, path_, std::string(name), 0);
}

Status OwnedDirectory::RemoveAll() const {
  if (fd_ < 0) return Status::Invalid("directory not open");
  return RemoveAllAt(fd_, path_, 0);
}

Status OwnedDirectory::RemoveFiles(bool keep_hidden) const {
  if (fd_ < 0) return Status::Invalid("directory not open");
  Status first;
  for (const OwnedEntry& e : EntriesOf(fd_)) {
    if (e.kind != OwnedEntryKind::kFile || (keep_hidden && e.name[0] == '.')) continue;
    // An entry already gone leaves first at Ok, so a later real failure can still be recorded.
    if (::unlinkat(fd_, e.name.c_str(), 0) != 0 && first.ok())
      first = UnlessGone(errno, JoinPath(path_, e.name));
  }
  return first;
}

Status OwnedDirectory::MoveHere(const OwnedDirectory& from, std::string_view name_in,
                                std::string_view new_name_in) const {
  if (fd_ < 0 || from.fd_ < 0) return Status::Invalid("directory not open");
  const std::string name(name_in), new_name(new_name_in);
  if (!IsOneComponent(name) || !IsOneComponent(new_name)) return Status::Invalid("not an entry name");
  const std::string target = JoinPath(path_, new_name);
  // The kernel checks for the target and renames in one step, so no other process can create
  // new_name in between.
  if (::renameat2(from.fd_, name.c_str(), fd_, new_name.c_str(), RENAME_NOREPLACE) == 0) return Status::Ok();
  const Status renamed = Status::FromErrno(errno, JoinPath(from.path_, name) + " -> " + target);
  if (renamed.kind() == ErrorKind::kCrossDevice) return CopyAcross(from.fd_, name, fd_, new_name, target);
  // Both names exist for a moment between the link and the unlink, so stopping midway leaves an
  // extra name and loses no data. Directories cannot be hard linked, so for them this path ends in
  // an error.
  if (renamed.kind() == ErrorKind::kInvalid || renamed.kind() == ErrorKind::kNotSupported) {
    // A file system without RENAME_NOREPLACE: a hard link never replaces either.
    if (::linkat(from.fd_, name.c_str(), fd_, new_name.c_str(), 0) != 0) {
      const Status linked = Status::FromErrno(errno, target);
      if (linked.kind() == ErrorKind::kCrossDevice) return CopyAcross(from.fd_, name, fd_, new_name, target);
      return linked;
    }
    (void)::unlinkat(from.fd_, name.c_str(), 0);
    return Status::Ok();
  }
  return renamed;
}

}  // namespace plim
