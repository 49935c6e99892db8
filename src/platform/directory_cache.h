// DirectoryCache: the case resolution of ResolveCase (dos_path.h) with each directory read
// once per session. A BBS configured on DOS names its bases in another case than the files
// have on Linux (Msg\Area1 for msg/area1.sqd); resolving such a name reads the directory,
// and a BBS of thousands of areas has thousands of files in that directory. The cache
// keeps the listing of every absolute directory it read (by its path on disk) and, for
// every path it resolved, where the path's directory is on disk, so the next name in that
// directory costs two stats and no read.
//
// The results are those of ResolveCase:
// - a path that exists as given is returned as given (one lstat, always fresh);
// - a name the listing holds in another case is checked with one lstat; a name gone since
//   makes the directory be read again;
// - a name the listing lacks in any case is a miss only when the directory's stamp (one
//   stat) shows it unchanged since the listing was read; otherwise another program may
//   have created the name, and the directory is read again before the answer.
// Names the door creates or removes through the shared-file layer update the listing
// (Created, Removed), so its own changes cost no new read. Relative paths depend on the
// current directory and are resolved as ResolveCase does, without keeping anything.
//
// The stamp is the directory's inode, size and change and modification times (to the
// nanosecond). A file system whose clock ticks coarsely can give a change made in the same
// tick just after the stamp was taken the same stamp; such a name stays unseen until the
// directory changes again (the same race as a name made just after any directory read).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/directory_listing.h"

namespace plim {

class DirectoryCache {
 public:
  DirectoryCache() = default;
  DirectoryCache(const DirectoryCache&) = delete;
  DirectoryCache& operator=(const DirectoryCache&) = delete;

  // ResolveCase(host_path): each component as on disk, exact match first, else the first
  // name in directory order that matches ignoring case; from the first unmatched component
  // on, the rest as given.
  std::string Resolve(std::string_view host_path);
  // ResolveForCreate(host_path, lower_new): an existing case variant is reused; else the
  // last component is lower-cased when `lower_new`.
  std::string ResolveForCreate(std::string_view host_path, bool lower_new);

  // The door made or removed `path` (as on disk). Right after ResolveForCreate gave that
  // path, the directory is known to hold nothing else new, and its new stamp is taken.
  void Created(const std::string& path);
  void Removed(const std::string& path);

  // Reads the directory `dir` (as on disk) now; a listing kept for it is replaced by this
  // one. Nullopt when it cannot be read.
  std::optional<std::vector<ListedEntry>> ReadAfresh(const std::string& dir);

  // How many times a directory was read (for tests and benchmarks).
  std::size_t directory_reads() const { return reads_; }

 private:
  // The names of one directory, by name folded to lower case, in directory order.
  struct Listing {
    DirectoryStamp stamp;
    std::unordered_map<std::string, std::vector<std::string>> names;
    const std::string* FirstVariant(std::string_view name) const;
    void Add(const std::string& name);
    void Remove(const std::string& name);
  };
  struct Resolution {
    std::string path;
    bool found = false;  // every component exists
  };

  Resolution ResolveFull(std::string_view host_path);
  // Through the remembered directory of the path's last component; nullopt when that
  // directory is not known (or is gone).
  std::optional<Resolution> ResolveInKnownDirectory(const std::string& path);
  // Component by component, as ResolveCase; remembers the directory of a plain absolute path.
  Resolution Walk(const std::string& path);
  // The first name of directory `dir` that matches `name` ignoring case (see the rules above).
  std::optional<std::string> FindVariant(const std::string& dir, std::string_view name);
  // Reads the directory and keeps its listing; null (and nothing kept) when unreadable.
  Listing* Read(const std::string& key);
  Listing* Keep(const std::string& key, const DirectoryListing& read);
  Listing* Listed(const std::string& key);

  std::unordered_map<std::string, Listing> listings_;         // by directory on disk
  std::unordered_map<std::string, std::string> directories_;  // directory as given -> on disk
  std::string offered_new_;  // the path ResolveForCreate has just offered as a new name
  std::size_t reads_ = 0;
};

}  // namespace plim
