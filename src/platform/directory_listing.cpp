/*
 * Takes a snapshot of one directory and its change stamp, and offers the two cheap checks a holder
 * of such a snapshot needs later. ReadDirectoryListing and DirectoryStampOf build their stamps
 * through the same helper, so a stored stamp can be compared with a fresh one. Failures come back
 * as nullopt or false, without the reason.
 */
#include "platform/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace plim {

namespace {

// Fills every field of DirectoryStamp, because its equality compares them all; a field left at 0
// would hide changes in it.
DirectoryStamp StampOfStat(const struct stat& st) {
  DirectoryStamp s;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.change_sec = st.st_ctim.tv_sec;
  s.change_nsec = st.st_ctim.tv_nsec;
  s.modify_sec = st.st_mtim.tv_sec;
  s.modify_nsec = st.st_mtim.tv_nsec;
  s.size = static_cast<std::uint64_t>(st.st_size);
  return s;
}

// Devices, FIFOs and sockets all end up as kOther.
ListedKind KindOf(unsigned char d_type) {
  switch (d_type) {
    case DT_REG: return ListedKind::kRegularFile;
    case DT_DIR: return ListedKind::kDirectory;
    case DT_LNK: return ListedKind::kSymlink;
    case DT_UNKNOWN: return ListedKind::kUnknown;
    default: return ListedKind::kOther;
  }
}

}  // namespace

std::optional<DirectoryListing> ReadDirectoryListing(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  DirectoryListing listing;
  // The stamp comes first: a change made while the entries are read moves it past this
  // value, so the next look at the stamp reads the directory again.
  struct stat st {};
  // Going through the open descriptor ties the stamp to the directory being read, even if its path
  // is renamed meanwhile.
  if (::fstat(::dirfd(d), &st) != 0 || !S_ISDIR(st.st_mode)) {
    ::closedir(d);
    return std::nullopt;
  }
  listing.stamp = StampOfStat(st);
  while (struct dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    listing.entries.push_back({e->d_name, KindOf(e->d_type)});
  }
  ::closedir(d);
  return listing;
}

std::optional<DirectoryStamp> DirectoryStampOf(const std::string& dir) {
  struct stat st {};
  // stat follows links, as opendir does, so a link to a directory yields its target's stamp both
  // times.
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return StampOfStat(st);
}

bool EntryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace plim
