// The door's file services, built once on the primitives of any FileSystem.
#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>

#include "platform/dos_path.h"

namespace plim {

// Turns a caller's path into a name on disk and hands it to a virtual primitive, so an
// implementation supplies only the primitives and inherits the rest. Names that should exist go
// through ResolveCase, names about to be made through ResolveForCreate; the opens ending in OnDisk
// and EntryExists skip both. IsDirectory and its like ask Facts, so a failed stat, whatever the
// cause, reads as false or nothing. Larger operations call the smaller helpers, which may resolve
// a path again; FileSystem keeps no state between calls.
Result<File> FileSystem::Open(std::string_view path, OpenMode mode) {
  return OpenFileOnDisk(ResolveCase(path), FileOpening{.mode = mode});
}

Result<File> FileSystem::Create(std::string_view path, bool lower_new) {
  return OpenFileOnDisk(ResolveForCreate(path, lower_new),
                        FileOpening{.mode = OpenMode::kReadWrite, .create = true, .truncate = true});
}

Result<File> FileSystem::OpenOrCreate(std::string_view path, bool lower_new) {
  return OpenFileOnDisk(ResolveForCreate(path, lower_new),
                        FileOpening{.mode = OpenMode::kReadWrite, .create = true});
}

Result<File> FileSystem::OpenRegular(std::string_view path) {
  return OpenFileOnDisk(ResolveCase(path), FileOpening{.mode = OpenMode::kRead, .regular_only = true});
}

Result<File> FileSystem::OpenOnDisk(std::string_view path, OpenMode mode) {
  // Read-only opens do not wait: a FIFO in place of a file would hold an open for reading
  // until some writer came (a read/write open never waits). Files are not affected.
  return OpenFileOnDisk(std::string(path), FileOpening{.mode = mode, .no_wait = mode == OpenMode::kRead});
}

Result<File> FileSystem::OpenOrCreateOnDisk(std::string_view path) {
  return OpenFileOnDisk(std::string(path), FileOpening{.mode = OpenMode::kReadWrite, .create = true});
}

Result<Bytes> FileSystem::ReadWholeFile(std::string_view path) {
  auto f = Open(path, OpenMode::kRead);
  if (!f.ok()) return f.status();
  Bytes out;
  std::uint8_t buf[65536];
  std::uint64_t off = 0;
  // The size is never asked: reading goes on until a read returns 0, and the offset moves by what
  // really came, so a short read loses nothing. With full reads, 70000 bytes arrive as 65536, then
  // 4464, then 0. An error drops what was read so far.
  for (;;) {
    auto r = f->ReadAt(off, buf, sizeof buf);
    if (!r.ok()) return r.status();
    if (*r == 0) break;
    out.insert(out.end(), buf, buf + *r);
    off += *r;
  }
  return out;
}

Status FileSystem::WriteWholeFile(std::string_view path, const Bytes& bytes, bool lower_new) {
  // Create empties an existing file before the write, so a failed write has already cost the old
  // contents.
  auto f = Create(path, lower_new);
  if (!f.ok()) return f.status();
  return f->WriteAt(0, bytes);
}

Status FileSystem::WriteWholeFileAtomic(std::string_view path, const Bytes& bytes, bool lower_new) {
  // Resolved once up front: the temporary file's directory and the rename must both refer to the
  // same target.
  const std::string target = ResolveForCreate(path, lower_new);
  // A rename cannot cross file systems, hence a temporary file beside the target.
  auto tmp = MakeTempFile(DirName(target), ".plim");
  if (!tmp.ok()) return tmp.status();
  if (Result<PathFacts> old = StatOnDisk(target); old.ok()) {
    (void)SetPermissionBitsOnDisk(*tmp, old->permission_bits);  // the target keeps its mode
  }
  Status s = WriteWholeFile(*tmp, bytes);
  // The target's name is touched only after the whole write succeeded.
  if (s.ok()) s = RenameFile(*tmp, target);
  // Covers a failed write and a failed rename alike; the removal's own result is dropped so that
  // the first error is returned.
  if (!s.ok()) (void)RemoveFile(*tmp);
  return s;
}

Status FileSystem::AppendToFile(std::string_view path, std::string_view text, bool lower_new) {
  // An existing LOG.TXT gets the text when log.txt is asked for, instead of a second file
  // appearing.
  return AppendOnDisk(ResolveForCreate(path, lower_new), text);
}

Status FileSystem::CopyFileTo(std::string_view from, std::string_view to) {
  // The source is read to its end before the target is opened, so an unreadable source leaves the
  // target untouched. The whole file is held in memory, and its permission bits are not carried
  // over.
  auto bytes = ReadWholeFile(from);
  if (!bytes.ok()) return bytes.status();
  return WriteWholeFile(to, *bytes);
}

Result<PathFacts> FileSystem::Facts(std::string_view path) {
  return StatOnDisk(ResolveCase(path));
}

bool FileSystem::IsRegularFile(std::string_view path) {
  Result<PathFacts> f = Facts(path);
  return f.ok() && f->is_regular;
}

bool FileSystem::IsDirectory(std::string_view path) {
  Result<PathFacts> f = Facts(path);
  return f.ok() && f->is_directory;
}

bool FileSystem::PathExistsOnDisk(std::string_view path) {
  // Links are followed, so a dangling link counts as missing here, while EntryExists sees it.
  return Facts(path).ok();
}

bool FileSystem::EntryExists(std::string_view path) {
  return StatLinkOnDisk(std::string(path)).ok();
}

Result<std::uint64_t> FileSystem::FileSize(std::string_view path) {
  const std::string p = ResolveCase(path);
  Result<PathFacts> f = StatOnDisk(p);
  if (!f.ok()) return f.status();
  // A directory's stat size is not a length of readable data, so it is an error.
  if (f->is_directory) return Status::FromErrno(EISDIR, p);
  return f->size;
}

std::optional<FileIdentity> FileSystem::IdentityOf(std::string_view path) {
  Result<PathFacts> f = Facts(path);
  if (!f.ok()) return std::nullopt;
  return f->identity;
}

std::optional<std::uint32_t> FileSystem::PermissionBits(std::string_view path) {
  Result<PathFacts> f = Facts(path);
  if (!f.ok()) return std::nullopt;
  // Drops the set-id and sticky bits: 02755 comes back as 0755.
  return f->permission_bits & 0777;
}

Status FileSystem::SetPermissionBits(std::string_view path, std::uint32_t bits) {
  return SetPermissionBitsOnDisk(ResolveCase(path), bits & 0777);
}

std::uint32_t FileSystem::NewFileBitsIn(std::string_view dir) {
  std::uint32_t bits = 0666 & ~CreationMask();
  // With mask 022 the start is 0644; a directory of 0750 grants 0640 once its execute bits are
  // dropped, so the result is 0640. If the directory's bits cannot be had, the mask alone decides.
  if (auto d = PermissionBits(dir.empty() ? std::string_view(".") : dir)) bits &= *d & 0666;
  return bits;
}

Status FileSystem::RemoveFile(std::string_view path) {
  return RemoveOnDisk(ResolveCase(path));
}

Status FileSystem::RemoveDirectory(std::string_view path) {
  return RemoveDirectoryOnDisk(ResolveCase(path));
}

Status FileSystem::RemoveTree(std::string_view path) {
  const std::string p = ResolveCase(path);
  // Asked without following links, so a link to a directory is removed as a link and its target's
  // contents stay.
  Result<PathFacts> f = StatLinkOnDisk(p);
  if (!f.ok()) return f.status();
  if (!f->is_directory) return RemoveOnDisk(p);
  std::optional<DirectoryListing> listing = ReadDirectory(p);
  if (!listing) return Status::Io("cannot read the directory " + p);
  for (const ListedEntry& e : listing->entries) {
    // Entries go first because the directory must be empty to be removed. The first failure stops
    // the walk, and what was already removed stays gone.
    Status s = RemoveTree(JoinPath(p, e.name));
    if (!s.ok()) return s;
  }
  return RemoveDirectoryOnDisk(p);
}

Status FileSystem::RenameFile(std::string_view from, std::string_view to) {
  return RenameOnDisk(ResolveCase(from), ResolveForCreate(to, false));
}

Status FileSystem::MakeDirectory(std::string_view path) {
  return MakeDirectoryOnDisk(ResolveForCreate(path, false));
}

Status FileSystem::MakeDirectories(std::string_view path) {
  std::string p(path);
  if (p.empty() || IsDirectory(p)) return Status::Ok();
  std::string parent = DirName(p);
  // The recursion ends at a parent that exists or is one of these. For a/b/c with only a present,
  // it makes a/b, then a/b/c.
  if (parent != p && parent != "." && parent != "/") {
    Status s = MakeDirectories(parent);
    if (!s.ok()) return s;
  }
  Status s = MakeDirectory(p);
  // Another process may make the directory after the check above; that counts as success, but a
  // plain file of that name still fails.
  if (!s.ok() && s.kind() == ErrorKind::kExists && IsDirectory(p)) return Status::Ok();
  return s;
}

Status FileSystem::ChangeDirectory(std::string_view path) {
  return ChangeDirectoryOnDisk(ResolveCase(path));
}

std::vector<DirEntry> FileSystem::FindFiles(std::string_view dir, std::string_view pattern, EntryKind kind) {
  std::vector<DirEntry> out;
  const std::string d = ResolveCase(dir.empty() ? std::string_view(".") : dir);
  std::optional<DirectoryListing> listing = ReadDirectory(d);
  // An unreadable directory looks the same to the caller as one without matches.
  if (!listing) return out;
  for (const ListedEntry& e : listing->entries) {
    if (!MatchPattern(pattern, e.name)) continue;
    Result<PathFacts> f = StatOnDisk(JoinPath(d, e.name));
    // Skips a dangling link or an entry that vanished after the listing.
    if (!f.ok()) continue;
    // A kind other than these two lets every entry through.
    if (kind == EntryKind::kRegularFile && !f->is_regular) continue;
    if (kind == EntryKind::kDirectory && !f->is_directory) continue;
    out.push_back({e.name, f->is_directory, f->size, f->mtime});
  }
  // Directories list in no fixed order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

bool FileSystem::IsWritableDirectory(std::string_view path) {
  const std::string p(path.empty() ? "." : path);
  if (!IsDirectory(p)) return false;
  // A file made and removed says it truly (permissions, a read-only mount, quotas).
  Result<std::string> probe = MakeTempFile(p, ".plim-write-test");
  if (!probe.ok()) return false;
  (void)RemoveFile(*probe);
  return true;
}

Result<std::string> FileSystem::MakeTempFile(std::string_view dir, std::string_view prefix) {
  return MakeTempFileOnDisk(ResolveCase(dir.empty() ? std::string_view(".") : dir), prefix);
}

}  // namespace plim
