#include "platform/directory_cache.h"

#include <algorithm>
#include <cctype>

#include "platform/dos_path.h"

namespace plim {

namespace {

std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The key of a directory: its path without trailing separators (the root stays "/").
std::string KeyOf(std::string_view dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  return std::string(dir);
}

std::string InDirectory(const std::string& key, std::string_view name) {
  return key == "/" ? "/" + std::string(name) : key + "/" + std::string(name);
}

// A path whose components are all plain names: absolute, no empty, "." or ".." component,
// no trailing separator. Only such paths have their directory remembered.
bool IsPlainAbsolute(std::string_view p) {
  if (p.size() < 2 || p[0] != '/' || p.back() == '/') return false;
  std::size_t i = 1;
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view c = p.substr(i, j - i);
    if (c.empty() || c == "." || c == "..") return false;
    i = j + 1;
  }
  return true;
}

}  // namespace

const std::string* DirectoryCache::Listing::FirstVariant(std::string_view name) const {
  auto it = names.find(Folded(name));
  return it == names.end() || it->second.empty() ? nullptr : &it->second.front();
}

void DirectoryCache::Listing::Add(const std::string& name) {
  std::vector<std::string>& v = names[Folded(name)];
  if (std::find(v.begin(), v.end(), name) == v.end()) v.push_back(name);
}

void DirectoryCache::Listing::Remove(const std::string& name) {
  auto it = names.find(Folded(name));
  if (it == names.end()) return;
  std::erase(it->second, name);
  if (it->second.empty()) names.erase(it);
}

DirectoryCache::Listing* DirectoryCache::Keep(const std::string& key, const DirectoryListing& read) {
  Listing fresh;
  fresh.stamp = read.stamp;
  for (const ListedEntry& e : read.entries) fresh.Add(e.name);
  Listing& kept = listings_[key];
  kept = std::move(fresh);
  return &kept;
}

DirectoryCache::Listing* DirectoryCache::Read(const std::string& key) {
  ++reads_;
  std::optional<DirectoryListing> read = fs_.ReadDirectory(key);
  if (!read) {
    listings_.erase(key);
    return nullptr;
  }
  return Keep(key, *read);
}

DirectoryCache::Listing* DirectoryCache::Listed(const std::string& key) {
  auto it = listings_.find(key);
  return it != listings_.end() ? &it->second : Read(key);
}

std::optional<std::string> DirectoryCache::FindVariant(const std::string& dir, std::string_view name) {
  const std::string key = KeyOf(dir.empty() ? std::string_view(".") : std::string_view(dir));
  if (key.empty() || key[0] != '/') {
    // Relative to the current directory: read now, keep nothing.
    ++reads_;
    std::optional<DirectoryListing> read = fs_.ReadDirectory(key);
    if (!read) return std::nullopt;
    const std::string folded = Folded(name);
    for (const ListedEntry& e : read->entries)
      if (Folded(e.name) == folded) return e.name;
    return std::nullopt;
  }
  Listing* listing = Listed(key);
  if (!listing) return std::nullopt;
  if (const std::string* v = listing->FirstVariant(name)) {
    if (fs_.EntryExists(InDirectory(key, *v))) return *v;
    listing = Read(key);  // gone since the listing was read
  } else {
    std::optional<DirectoryStamp> now = fs_.DirectoryStampOf(key);
    if (!now) {
      listings_.erase(key);
      return std::nullopt;
    }
    if (*now == listing->stamp) return std::nullopt;
    listing = Read(key);  // changed since: the name may be new
  }
  if (!listing) return std::nullopt;
  const std::string* v = listing->FirstVariant(name);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

std::string DirectoryCache::Resolve(std::string_view host_path) {
  offered_new_.clear();
  return ResolveFull(host_path).path;
}

std::string DirectoryCache::ResolveForCreate(std::string_view host_path, bool lower_new) {
  offered_new_.clear();
  Resolution r = ResolveFull(host_path);
  if (r.found) return r.path;
  if (lower_new) {
    std::size_t slash = r.path.rfind('/');
    for (std::size_t k = slash == std::string::npos ? 0 : slash + 1; k < r.path.size(); ++k)
      r.path[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(r.path[k])));
  }
  offered_new_ = r.path;
  return r.path;
}

DirectoryCache::Resolution DirectoryCache::ResolveFull(std::string_view host_path) {
  std::string path(host_path);
  if (path.empty() || fs_.EntryExists(path)) return {path, !path.empty()};
  if (auto known = ResolveInKnownDirectory(path)) return *known;
  return Walk(path);
}

std::optional<DirectoryCache::Resolution> DirectoryCache::ResolveInKnownDirectory(const std::string& path) {
  if (!IsPlainAbsolute(path)) return std::nullopt;
  const std::size_t slash = path.rfind('/');
  const std::string given_dir = slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  auto known = directories_.find(given_dir);
  if (known == directories_.end()) return std::nullopt;
  const std::string dir = known->second;
  if (dir != given_dir) {
    // The exact name wins over variants, as a component-by-component walk finds it.
    std::string exact = InDirectory(dir, name);
    if (fs_.EntryExists(exact)) return Resolution{exact, true};
  }
  if (auto v = FindVariant(dir, name)) return Resolution{InDirectory(dir, *v), true};
  if (!listings_.count(dir)) {
    directories_.erase(given_dir);  // the directory is gone: walk from the top
    return std::nullopt;
  }
  return Resolution{InDirectory(dir, name), false};
}

DirectoryCache::Resolution DirectoryCache::Walk(const std::string& path) {
  CaseWalk walk = WalkCase(
      path, [this](const std::string& p) { return fs_.EntryExists(p); },
      [this](const std::string& dir, std::string_view name) { return FindVariant(dir, name); });
  if (walk.directory_found && IsPlainAbsolute(path)) {
    const std::size_t given = path.rfind('/');
    const std::size_t on_disk = walk.path.rfind('/');
    directories_[given == 0 ? "/" : path.substr(0, given)] =
        on_disk == 0 ? "/" : walk.path.substr(0, on_disk);
  }
  return {std::move(walk.path), walk.found};
}

void DirectoryCache::Created(const std::string& path) {
  const bool offered = !offered_new_.empty() && path == offered_new_;
  offered_new_.clear();
  auto it = listings_.find(KeyOf(DirName(path)));
  if (it == listings_.end()) return;
  it->second.Add(BaseName(path));
  // ResolveForCreate has just seen the directory as its listing says (or read it), so the
  // new name is its only change: the stamp after it stands for the listing. Any other
  // change leaves the old stamp, and the next miss reads the directory again.
  if (offered) {
    if (std::optional<DirectoryStamp> now = fs_.DirectoryStampOf(it->first)) it->second.stamp = *now;
  }
}

void DirectoryCache::Removed(const std::string& path) {
  offered_new_.clear();
  auto it = listings_.find(KeyOf(DirName(path)));
  if (it != listings_.end()) it->second.Remove(BaseName(path));
}

std::optional<std::vector<ListedEntry>> DirectoryCache::ReadAfresh(const std::string& dir) {
  const std::string key = KeyOf(dir.empty() ? std::string_view(".") : std::string_view(dir));
  ++reads_;
  std::optional<DirectoryListing> read = fs_.ReadDirectory(key);
  if (!read) {
    listings_.erase(key);
    return std::nullopt;
  }
  // A listing kept for lookups is brought up to date; none is made here (a *.MSG area is
  // read at every open, and most are never asked for a name in another case).
  auto kept = listings_.find(key);
  if (kept != listings_.end() && !(kept->second.stamp == read->stamp)) Keep(key, *read);
  return std::move(read->entries);
}

}  // namespace plim
