// The file services on the host's real file system, for code that runs no session and so
// is handed no FileSystem: the programs in tools/, the fixture BBS builder and the set-up
// and checks of tests. Each is a thin call on HostFileSystem(), one stateless POSIX file
// system. The door itself never includes this header: it uses the FileSystem main made,
// so that tests can put a failing one in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace plim {

FileSystem& HostFileSystem();

inline std::string ResolveCase(std::string_view host_path) {
  return HostFileSystem().ResolveCase(host_path);
}
inline std::string ResolveForCreate(std::string_view host_path, bool lower_new) {
  return HostFileSystem().ResolveForCreate(host_path, lower_new);
}
inline Result<Bytes> ReadWholeFile(std::string_view path) {
  return HostFileSystem().ReadWholeFile(path);
}
inline Status WriteWholeFile(std::string_view path, const Bytes& bytes, bool lower_new = false) {
  return HostFileSystem().WriteWholeFile(path, bytes, lower_new);
}
inline Status WriteWholeFileAtomic(std::string_view path, const Bytes& bytes, bool lower_new = false) {
  return HostFileSystem().WriteWholeFileAtomic(path, bytes, lower_new);
}
inline Status AppendToFile(std::string_view path, std::string_view text, bool lower_new = false) {
  return HostFileSystem().AppendToFile(path, text, lower_new);
}
inline Status CopyFileTo(std::string_view from, std::string_view to) {
  return HostFileSystem().CopyFileTo(from, to);
}
inline bool IsRegularFile(std::string_view path) {
  return HostFileSystem().IsRegularFile(path);
}
inline bool IsDirectory(std::string_view path) {
  return HostFileSystem().IsDirectory(path);
}
inline bool PathExistsOnDisk(std::string_view path) {
  return HostFileSystem().PathExistsOnDisk(path);
}
inline Result<std::uint64_t> FileSize(std::string_view path) {
  return HostFileSystem().FileSize(path);
}
inline std::optional<FileIdentity> IdentityOf(std::string_view path) {
  return HostFileSystem().IdentityOf(path);
}
inline std::optional<std::uint32_t> PermissionBits(std::string_view path) {
  return HostFileSystem().PermissionBits(path);
}
inline Status SetPermissionBits(std::string_view path, std::uint32_t bits) {
  return HostFileSystem().SetPermissionBits(path, bits);
}
inline std::uint32_t NewFileBitsIn(std::string_view dir) {
  return HostFileSystem().NewFileBitsIn(dir);
}
inline Status RemoveFile(std::string_view path) {
  return HostFileSystem().RemoveFile(path);
}
inline Status RemoveDirectory(std::string_view path) {
  return HostFileSystem().RemoveDirectory(path);
}
inline Status RemoveTree(std::string_view path) {
  return HostFileSystem().RemoveTree(path);
}
inline Status RenameFile(std::string_view from, std::string_view to) {
  return HostFileSystem().RenameFile(from, to);
}
inline Status MakeDirectory(std::string_view path) {
  return HostFileSystem().MakeDirectory(path);
}
inline Status MakeDirectories(std::string_view path) {
  return HostFileSystem().MakeDirectories(path);
}
inline Status ChangeDirectory(std::string_view path) {
  return HostFileSystem().ChangeDirectory(path);
}
inline std::string CurrentDirectory() {
  return HostFileSystem().CurrentDirectory();
}
inline std::vector<DirEntry> FindFiles(std::string_view dir, std::string_view pattern,
                                       EntryKind kind = EntryKind::kRegularFile) {
  return HostFileSystem().FindFiles(dir, pattern, kind);
}
inline Result<std::string> MakeTempFile(std::string_view dir, std::string_view prefix) {
  return HostFileSystem().MakeTempFile(dir, prefix);
}
inline Result<File> OpenScratchFile() {
  return HostFileSystem().OpenScratchFile();
}
inline bool IsWritableDirectory(std::string_view path) {
  return HostFileSystem().IsWritableDirectory(path);
}

}  // namespace plim
