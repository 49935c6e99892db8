// Door paths and host paths. Paths from the BBS's files, plim.ini, drop files and the
// command line may be DOS style (C:\MAX\MSG\MUFFIN) or Linux style. PathMap turns them into
// host paths: '\' becomes '/', a drive letter X: becomes the directory of the DriveX key
// (else '/'), a relative path stays relative. The file system's ResolveCase then finds each
// component on a case-sensitive file system: exact match first, else a case-insensitive
// match. Nothing here touches the disk.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plim {

class PathMap {
 public:
  // Maps drive `letter` (A-Z, any case) to a host directory.
  void SetDrive(char letter, std::string host_dir);
  const std::string& Drive(char letter) const;
  // The host path of a door path (separators and drive letter only; no file system access).
  std::string ToHost(std::string_view door_path) const;

 private:
  std::array<std::string, 26> drives_;
};

// The drive letter (upper case) of a DOS path "X:..." that has no DriveX key, so the door
// reads it from "/"; '\0' for a path without a drive letter or with a mapped one.
char UnmappedDrive(const PathMap& paths, std::string_view door_path);
// The sentence that names the missing key for such a path, e.g. "plim.ini has no DriveC
// key for the drive C: of C:\MAX\DOOR.SYS (DriveC=/srv/bbs maps it)"; empty otherwise.
std::string UnmappedDriveHint(const PathMap& paths, std::string_view door_path);

// The component walk of case resolution (FileSystem::ResolveCase, DirectoryCache): each
// component of `host_path` is taken as given when `exists(path so far)` says so, else the
// entry `find_variant(dir, name)` names: the entry of directory `dir` that matches `name`
// ignoring case, nullopt when none does. Components from the first unmatched one on are
// kept as given, so the result also names where a new file of that name would go.
// `found`: every component exists; `directory_found`: every one before the last.
struct CaseWalk {
  std::string path;
  bool found = false;
  bool directory_found = false;
};
using EntryProbe = std::function<bool(const std::string& path)>;
using VariantFinder =
    std::function<std::optional<std::string>(const std::string& dir, std::string_view name)>;
CaseWalk WalkCase(std::string_view host_path, const EntryProbe& exists, const VariantFinder& find_variant);

// Joins a directory and a name with one '/'.
std::string JoinPath(std::string_view dir, std::string_view name);
// Last component / everything before it (without the trailing '/').
std::string BaseName(std::string_view path);
std::string DirName(std::string_view path);

}  // namespace plim
