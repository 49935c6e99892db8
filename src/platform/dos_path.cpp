/*
 * Turns DOS or Linux style paths into host paths and takes paths apart or joins them, working on
 * text alone. PathMap first swaps the separators and replaces the drive letter. WalkCase can then
 * correct the case of each component, reaching the disk only through the two callbacks it is
 * given. An empty drive entry means unmapped: ToHost falls back to the root for it, and
 * UnmappedDrive reports it.
 */
#include "platform/dos_path.h"

#include <cctype>

namespace plim {

void PathMap::SetDrive(char letter, std::string host_dir) {
  int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  if (i < 0 || i >= 26) return;
  while (host_dir.size() > 1 && (host_dir.back() == '/' || host_dir.back() == '\\')) host_dir.pop_back();
  // ToHost appends a rest that begins with '/', so the directory is stored without trailing
  // separators; a lone "/" stays.
  drives_[i] = std::move(host_dir);
}

const std::string& PathMap::Drive(char letter) const {
  // Static, so the returned reference outlives the call when the letter is outside A-Z.
  static const std::string kEmpty;
  int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
  return (i < 0 || i >= 26) ? kEmpty : drives_[i];
}

std::string PathMap::ToHost(std::string_view door_path) const {
  std::string p(door_path);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    std::string rest = p.substr(2);
    const std::string& root = Drive(p[0]);
    std::string base = root.empty() ? std::string("/") : root;
    if (rest.empty()) return base;
    // A path without a separator after the colon counts from the drive's root: with C on /srv/bbs,
    // "C:DOOR.SYS" gives /srv/bbs/DOOR.SYS.
    if (rest[0] != '/') rest = "/" + rest;
    // Joining would give "//MAX" for "C:\MAX" on a drive at the root.
    if (base == "/") return rest;
    return base + rest;
  }
  return p;
}

char UnmappedDrive(const PathMap& paths, std::string_view door_path) {
  if (door_path.size() < 2 || door_path[1] != ':' || !std::isalpha(static_cast<unsigned char>(door_path[0])))
    return '\0';
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(door_path[0])));
  return paths.Drive(letter).empty() ? letter : '\0';
}

std::string UnmappedDriveHint(const PathMap& paths, std::string_view door_path) {
  const char letter = UnmappedDrive(paths, door_path);
  if (letter == '\0') return {};
  const std::string key = std::string("Drive") + letter;
  return "plim.ini has no " + key + " key for the drive " + letter + ": of " + std::string(door_path) + " (" +
         key + "=/srv/bbs maps it)";
}

CaseWalk WalkCase(std::string_view host_path, const EntryProbe& exists, const VariantFinder& find_variant) {
  const std::string path(host_path);
  CaseWalk walk;
  std::string& out = walk.path;
  std::size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    out = "/";
    i = 1;
  }
  bool matching = true;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string comp = path.substr(i, j - i);
    // Recorded before the last component is probed, so it speaks only for those in front of it.
    // After a trailing '/' the last component is empty, and this covers every named one.
    if (j == path.size()) walk.directory_found = matching;
    if (!comp.empty()) {
      std::string dir = out;
      std::string candidate = out + comp;
      // Once a component is unmatched, nothing below it is probed. With only msg on disk,
      // /srv/MSG/X fails the probe at "/srv/MSG", and find_variant("/srv/", "MSG") supplies "msg"
      // for the rest of the walk. The directory passed keeps its trailing '/'.
      if (matching && !exists(candidate.empty() ? "." : candidate) && comp != "." && comp != "..") {
        if (std::optional<std::string> v = find_variant(dir.empty() ? "." : dir, comp)) {
          candidate = out + *v;
        } else {
          matching = false;
        }
      }
      out = candidate;
      // A run of separators shrinks to one, since the empty components between them add nothing
      // when the output already ends in '/'.
      if (j < path.size()) out += '/';
    } else if (j < path.size() && !out.empty() && out.back() != '/') {
      out += '/';
    }
    i = j + 1;
  }
  walk.found = matching;
  return walk;
}

// Leading '/' of the name are dropped so that it lands under the directory; with an empty
// directory the name is returned unchanged.
std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  if (out.back() != '/') out += '/';
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  out += name;
  return out;
}

// "/a/b/" gives "b", and "/" gives an empty string.
std::string BaseName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto s = path.rfind('/');
  return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}

// "/a/b/" gives "/a", "/a" gives "/", and a bare name gives ".", so the result is never empty.
std::string DirName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  auto s = path.rfind('/');
  if (s == std::string_view::npos) return ".";
  if (s == 0) return "/";
  return std::string(path.substr(0, s));
}

}  // namespace plim
