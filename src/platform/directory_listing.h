// A directory as read at one moment: the names of its entries in the order the system
// gives them (with their kind where the file system tells it without a stat), and the
// directory's change stamp taken just before the read. Adding, removing or renaming an
// entry changes the stamp (the directory's change and modification times move), so one
// stat of the directory later tells whether the listing may have fallen behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plim {

// What the directory read says an entry is; kUnknown when the file system does not say
// (a stat of the entry tells), kSymlink for a link (whatever it points to).
enum class ListedKind { kUnknown, kRegularFile, kDirectory, kSymlink, kOther };

struct ListedEntry {
  std::string name;
  ListedKind kind = ListedKind::kUnknown;
};

struct DirectoryStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t change_sec = 0, change_nsec = 0;
  std::int64_t modify_sec = 0, modify_nsec = 0;
  std::uint64_t size = 0;
  bool operator==(const DirectoryStamp&) const = default;
};

struct DirectoryListing {
  DirectoryStamp stamp;
  std::vector<ListedEntry> entries;  // without "." and ".."
};

// Reads the directory `dir` (a host path as it is on disk); nullopt when it cannot be
// opened (missing, not a directory, no permission).
std::optional<DirectoryListing> ReadDirectoryListing(const std::string& dir);

// The directory's stamp now; nullopt when it is gone or not a directory.
std::optional<DirectoryStamp> DirectoryStampOf(const std::string& dir);

// Whether `path` (exactly as given, no case resolution) names anything, a dangling link
// included.
bool EntryExists(const std::string& path);

}  // namespace plim
