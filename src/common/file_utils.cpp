/*
 * Runs file operations on names written as door paths: each function rejects empty or overlong
 * names, then has the PathMap translate the rest for the FileSystem. Failures come back as false
 * or a result code, except in MakeDir, which reports nothing.
 */
#include "common/file_utils.h"

#include "common/strings.h"
#include "platform/file_system.h"

namespace plim {

namespace {

constexpr std::size_t kMaxName = 255;

std::string Host(const PathMap& paths, std::string_view door_path) {
  return paths.ToHost(door_path);
}

// "C:\DOOR\" becomes "C:\DOOR", but "C:\" and a lone "\" keep their separator, because without it
// they would no longer name a root.
std::string WithoutTrailingSeparators(std::string_view p) {
  std::string s(p);
  while (s.size() > 1 && (s.back() == '\\' || s.back() == '/') && s[s.size() - 2] != ':') s.pop_back();
  return s;
}

}  // namespace

bool FileExists(FileSystem& fs, const PathMap& paths, std::string_view name) {
  if (name.empty() || name.size() > kMaxName) return false;
  return fs.IsRegularFile(Host(paths, name));
}

bool DeleteFile(FileSystem& fs, const PathMap& paths, std::string_view name) {
  // A directory or an overlong name stops here, before RemoveFile is called.
  if (!FileExists(fs, paths, name)) return false;
  return fs.RemoveFile(Host(paths, name)).ok();
}

bool DirExists(FileSystem& fs, const PathMap& paths, std::string_view path) {
  std::string p = WithoutTrailingSeparators(Trim(path, ' '));
  if (p.empty() || p.size() > kMaxName) return false;
  return fs.IsDirectory(Host(paths, p));
}

void MakeDir(FileSystem& fs, const PathMap& paths, std::string_view path) {
  if (DirExists(fs, paths, path)) return;
  std::string p = WithoutTrailingSeparators(Trim(path, ' '));
  if (p.empty() || p.size() > kMaxName) return;
  (void)fs.MakeDirectory(Host(paths, p));
}

std::uint8_t CopyFile(FileSystem& fs, const PathMap& paths, std::string_view source_in,
                      std::string_view destination_in) {
  std::string source = Trim(source_in, ' ');
  std::string destination = Trim(destination_in, ' ');
  if (source == destination) return kCopySameName;
  if (source.empty() || source.size() > kMaxName) return kCopyNoSource;
  // Two texts for one file (another case, another drive spelling): copying would truncate
  // the source before reading it.
  if (fs.ResolveCase(Host(paths, source)) == fs.ResolveCase(Host(paths, destination))) return kCopySameName;
  // The source is opened before the destination is created, so a missing source leaves an existing
  // destination untouched.
  auto in = fs.Open(Host(paths, source), OpenMode::kRead);
  if (!in.ok()) return kCopyNoSource;
  if (destination.empty() || destination.size() > kMaxName) return kCopyNoDestination;
  auto out = fs.Create(Host(paths, destination));
  if (!out.ok()) return kCopyNoDestination;
  char block[2048];
  std::uint64_t offset = 0;
  for (;;) {
    auto got = in->ReadAt(offset, block, sizeof block);
    if (!got.ok()) return kCopyShortBlock;
    // Only a read of zero bytes ends the copy. A shorter block is written as it is and offset
    // advances by its real length; an empty source yields an empty destination.
    if (*got == 0) break;
    if (!out->WriteAt(offset, block, *got).ok()) return kCopyShortBlock;
    offset += *got;
  }
  return kCopied;
}

}  // namespace plim
