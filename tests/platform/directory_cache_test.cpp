#include "platform/directory_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// A BBS tree whose names differ in case from the configuration, with two variants of one
// name, a link, and a directory reached through a variant.
void WriteTree(const test::TempDir& dir) {
  dir.Write("MAX/Msg/area1.sqd", "1");
  dir.Write("MAX/Msg/AREA2.SQD", "2");
  dir.Write("MAX/Msg/Area3.sqd", "3a");
  dir.Write("MAX/Msg/area3.SQD", "3b");
  dir.Write("MAX/Msg/exact.sql", "e");
  dir.Write("MAX/FILES/Sub/Bulletin.TXT", "b");
  dir.Write("Work/x", "");
}

// Every shape of path: exact, other case in the name or in a directory, two variants, a
// missing name or directory, empty, "." and ".." components, a trailing separator.
std::vector<std::string> Paths(const test::TempDir& dir) {
  std::vector<std::string> names = {
      "MAX/Msg/area1.sqd",
      "MAX/Msg/Area1.SQD",
      "max/msg/AREA1.sqd",
      "MAX/Msg/area2.sqd",
      "MAX/msg/Area3.SQD",
      "MAX/Msg/AREA3.sqd",
      "MAX/Msg/Area9.sqd",
      "MAX/Msg/Exact.sql",
      "MAX/MSG/exact.sql",
      "max/files/sub/bulletin.txt",
      "MAX/Files/Nowhere/x.txt",
      "MAX//Msg//area2.SQD",
      "MAX/Msg/./AREA1.sqd",
      "MAX/Msg/../msg/area2.sqd",
      "MAX/Msg/",
      "max/files/",
      "WORK",
      "Work/X",
      "none/at/all",
  };
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(dir.Sub(n));
  out.push_back(dir.path() + "/");
  out.push_back("/");
  out.push_back("");
  return out;
}

TEST(DirectoryCacheTest, ResolvesAsResolveCaseEveryTime) {
  test::TempDir dir;
  WriteTree(dir);
  DirectoryCache cache{HostFileSystem()};
  for (int round = 0; round < 2; ++round) {  // the second round is served from the listings
    for (const std::string& p : Paths(dir)) {
      EXPECT_EQ(cache.Resolve(p), ResolveCase(p)) << p << " round " << round;
      EXPECT_EQ(cache.ResolveForCreate(p, true), ResolveForCreate(p, true)) << p << " round " << round;
      EXPECT_EQ(cache.ResolveForCreate(p, false), ResolveForCreate(p, false)) << p << " round " << round;
    }
  }
}

TEST(DirectoryCacheTest, ReadsADirectoryOnceForAllItsNames) {
  test::TempDir dir;
  for (int i = 1; i <= 200; ++i) dir.Write("Msg/area" + std::to_string(i) + ".sqd", "");
  DirectoryCache cache{HostFileSystem()};
  for (int round = 0; round < 3; ++round) {
    for (int i = 1; i <= 200; ++i) {
      const std::string n = std::to_string(i);
      ASSERT_EQ(cache.Resolve(dir.Sub("Msg/Area" + n + ".SQD")), dir.Sub("Msg/area" + n + ".sqd"));
      // A name missing in every case, in a directory nobody changed: no new read.
      ASSERT_EQ(cache.Resolve(dir.Sub("Msg/Area" + n + ".SQL")), dir.Sub("Msg/Area" + n + ".SQL"));
    }
  }
  EXPECT_EQ(cache.directory_reads(), 1u);
}

TEST(DirectoryCacheTest, SeesWhatAnotherProgramChangedSince) {
  test::TempDir dir;
  dir.Write("Msg/OLD.TXT", "");
  DirectoryCache cache{HostFileSystem()};
  EXPECT_EQ(cache.Resolve(dir.Sub("Msg/old.txt")), dir.Sub("Msg/OLD.TXT"));
  EXPECT_EQ(cache.Resolve(dir.Sub("Msg/Later.txt")), dir.Sub("Msg/Later.txt"));  // a miss

  // Another program creates a name after the listing was read: the miss reads again.
  dir.Write("Msg/LATER.TXT", "");
  EXPECT_EQ(cache.Resolve(dir.Sub("Msg/Later.txt")), dir.Sub("Msg/LATER.TXT"));
  EXPECT_EQ(cache.ResolveForCreate(dir.Sub("Msg/later.txt"), true), dir.Sub("Msg/LATER.TXT"));

  // ... or renames one to another case: the name found in the listing is gone, so the
  // directory is read again.
  ASSERT_EQ(std::rename(dir.Sub("Msg/OLD.TXT").c_str(), dir.Sub("Msg/old.Txt").c_str()), 0);
  EXPECT_EQ(cache.Resolve(dir.Sub("Msg/Old.txt")), dir.Sub("Msg/old.Txt"));

  // ... or removes the directory and makes it again in another case.
  ASSERT_TRUE(RemoveTree(dir.Sub("Msg")).ok());
  dir.Write("MSG/later.TXT", "");
  EXPECT_EQ(cache.Resolve(dir.Sub("Msg/LATER.txt")), dir.Sub("MSG/later.TXT"));
  EXPECT_EQ(cache.Resolve(dir.Sub("Msg/old.txt")), dir.Sub("MSG/old.txt"));
}

TEST(DirectoryCacheTest, NamesTheDoorCreatesCostNoRead) {
  test::TempDir dir;
  for (int i = 1; i <= 50; ++i) dir.Write("Msg/area" + std::to_string(i) + ".sqd", "");
  DirectoryCache cache{HostFileSystem()};
  for (int i = 1; i <= 50; ++i) {
    // The last-read file of each area is missing, looked for, then created.
    const std::string given = dir.Sub("Msg/Area" + std::to_string(i) + ".SQL");
    ASSERT_EQ(cache.Resolve(given), given);
    const std::string made = cache.ResolveForCreate(given, true);
    ASSERT_EQ(made, dir.Sub("Msg/area" + std::to_string(i) + ".sql"));
    ASSERT_TRUE(HostFileSystem().OpenOrCreateOnDisk(made).ok());
    cache.Created(made);
    ASSERT_EQ(cache.Resolve(given), made);
  }
  EXPECT_EQ(cache.directory_reads(), 1u);

  // A name the door removes is gone from the listing.
  ASSERT_TRUE(RemoveFile(dir.Sub("Msg/area7.sql")).ok());
  cache.Removed(dir.Sub("Msg/area7.sql"));
  EXPECT_EQ(cache.Resolve(dir.Sub("Msg/AREA7.SQL")), dir.Sub("Msg/AREA7.SQL"));
}

TEST(DirectoryCacheTest, ReadAfreshListsEveryEntryAndRenewsAKeptListing) {
  test::TempDir dir;
  dir.Write("Area/1.MSG", "");
  dir.Write("Area/2.msg", "");
  dir.Write("Area/Sub/x", "");
  DirectoryCache cache{HostFileSystem()};
  auto entries = cache.ReadAfresh(dir.Sub("Area"));
  ASSERT_TRUE(entries.has_value());
  std::vector<std::string> names;
  for (const ListedEntry& e : *entries)
    names.push_back(e.name + (e.kind == ListedKind::kDirectory ? "/" : ""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1.MSG", "2.msg", "Sub/"}));
  EXPECT_EQ(cache.Resolve(dir.Sub("Area/1.msg")), dir.Sub("Area/1.MSG"));
  EXPECT_EQ(cache.directory_reads(), 2u);

  // The next fresh read renews the listing the lookups use: no read of their own.
  dir.Write("Area/3.MSG", "");
  ASSERT_TRUE(cache.ReadAfresh(dir.Sub("Area")).has_value());
  EXPECT_EQ(cache.Resolve(dir.Sub("Area/3.msg")), dir.Sub("Area/3.MSG"));
  EXPECT_EQ(cache.directory_reads(), 3u);
  EXPECT_FALSE(cache.ReadAfresh(dir.Sub("Nowhere")).has_value());
}

}  // namespace
}  // namespace plim
