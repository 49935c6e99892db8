// OwnedDirectory on real directories: a symbolic link where the door expects a directory
// of its own is refused, and whatever it removes or moves inside never follows a link to
// the files behind it (the BBS's message bases, in the case that matters).
#include "platform/owned_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

namespace fs = std::filesystem;

// A directory standing for the BBS's message bases, with the files a link must never cost.
struct Victim {
  // The three files lie at two depths, so both a flat and a recursive removal through a link would
  // be noticed.
  explicit Victim(const test::TempDir& dir) : path(dir.Sub("msgbase")) {
    dir.Write("msgbase/muffin.sqd", "data");
    dir.Write("msgbase/muffin.sqi", "index");
    dir.Write("msgbase/sub/local.sqd", "more");
  }
  // Looks at presence as regular files, not at contents, so it detects removal and moving away but
  // not rewriting.
  bool Untouched() const {
    return IsRegularFile(path + "/muffin.sqd") && IsRegularFile(path + "/muffin.sqi") &&
           IsRegularFile(path + "/sub/local.sqd");
  }
  std::string path;
};

TEST(OwnedDirectoryTest, ALinkInPlaceOfTheDirectoryIsRefused) {
  test::TempDir dir;
  Victim victim(dir);
  // The empty file is there to bring its parent directory into being.
  dir.Write("work/.keep", "");
  fs::create_symlink(victim.path, dir.Sub("work/node1"));
  fs::create_symlink(dir.Sub("work"), dir.Sub("worklink"));

  // Open refuses a link as the last component, whereas OpenConfigured below accepts one for the
  // top directory. That exception does not pass down: Sub on the opened directory refuses links
  // again.
  Result<OwnedDirectory> direct = OwnedDirectory::Open(dir.Sub("work/node1"));
  ASSERT_FALSE(direct.ok());
  EXPECT_EQ(direct.status().ToString(), dir.Sub("work/node1") + " is a symbolic link");

  Result<OwnedDirectory> configured = OwnedDirectory::OpenConfigured(dir.Sub("worklink"));
  ASSERT_TRUE(configured.ok()) << "the sysop's own WorkDirectory may be a link";
  // The create flag must not turn the refusal into a success or replace the link. The error names
  // the path as it was reached, through "worklink".
  Result<OwnedDirectory> node = configured->Sub("node1", /*create=*/true);
  ASSERT_FALSE(node.ok());
  EXPECT_EQ(node.status().ToString(), dir.Sub("worklink/node1") + " is a symbolic link");
  EXPECT_FALSE(configured->Sub("NODE1", true).ok()) << "found in any case, still a link";
  // A link to a file, and a dangling link, are no directory either.
  fs::create_symlink(victim.path + "/muffin.sqd", dir.Sub("work/bad"));
  // Creating a directory through this dangling link would make "nowhere" appear outside the work
  // directory, which is checked below.
  fs::create_symlink(dir.Sub("nowhere"), dir.Sub("work/upload1"));
  EXPECT_FALSE(configured->Sub("bad", true).ok());
  EXPECT_FALSE(configured->Sub("upload1", true).ok());
  EXPECT_FALSE(PathExistsOnDisk(dir.Sub("nowhere")));
  EXPECT_TRUE(victim.Untouched());
  // Links before the last component are the sysop's and followed.
  dir.Write("work/node3/.keep", "");
  EXPECT_TRUE(OwnedDirectory::Open(dir.Sub("worklink/node3")).ok());
}

TEST(OwnedDirectoryTest, SubMakesFindsInAnyCaseAndKeepsPrivateDirectoriesPrivate) {
  test::TempDir dir;
  dir.Write("work/Node2/x", "");
  Result<OwnedDirectory> work = OwnedDirectory::Open(dir.Sub("work"));
  ASSERT_TRUE(work.ok());
  // Without the create flag a missing directory is an error; the next call makes the same name.
  EXPECT_FALSE(work->Sub("node1", false).ok());
  Result<OwnedDirectory> made = work->Sub("node1", true);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->path(), dir.Sub("work/node1"));
  EXPECT_TRUE(IsDirectory(dir.Sub("work/node1")));
  // With create set, an existing "Node2" is still reused for "node2", and the returned path
  // carries the spelling on disk.
  Result<OwnedDirectory> found = work->Sub("node2", true);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->path(), dir.Sub("work/Node2"));
  EXPECT_TRUE(found->HasFile("x"));
  Result<OwnedDirectory> up = work->Sub("upload1", true, DirectoryAccess::kPrivate);
  ASSERT_TRUE(up.ok());
  struct stat st {};
  ASSERT_EQ(::stat(dir.Sub("work/upload1").c_str(), &st), 0);
  // 0700 shuts out group and others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A name must be one plain component: "." and ".." would lead to the directory itself or out of
  // it, and "a/b" would reach past one level.
  for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_FALSE(work->Sub(bad, true).ok()) << bad;
}

TEST(OwnedDirectoryTest, RemovingATreeRemovesLinksNotWhatTheyName) {
  test::TempDir dir;
  Victim victim(dir);
  dir.Write("work/upload1/received/MUFFIN.REP", "archive");
  dir.Write("work/upload1/unpacked/deep/er/file", "x");
  // This link sits inside the tree to be removed and "upload2" is itself a link, so both the
  // recursion and the top entry are tried.
  fs::create_symlink(victim.path, dir.Sub("work/upload1/unpacked/dirlink"));
  fs::create_symlink(victim.path + "/muffin.sqd", dir.Sub("work/upload1/unpacked/filelink"));
  fs::create_symlink(victim.path, dir.Sub("work/upload2"));
  Result<OwnedDirectory> work = OwnedDirectory::Open(dir.Sub("work"));
  ASSERT_TRUE(work.ok());
  EXPECT_TRUE(work->RemoveEntry("upload1").ok());
  EXPECT_TRUE(work->RemoveEntry("upload2").ok());  // the link goes, not its target
  // A missing entry counts as removed, so a cleanup can be repeated without checking first.
  EXPECT_TRUE(work->RemoveEntry("never-there").ok());
  EXPECT_TRUE(work->Entries().empty());
  EXPECT_TRUE(victim.Untouched());

  dir.Write("work/a/b", "x");
  dir.Write("work/c", "x");
  fs::create_symlink(victim.path, dir.Sub("work/d"));
  // Empties the directory of a subtree, a file and a link but keeps the directory itself, as the
  // same handle can still list it afterwards.
  EXPECT_TRUE(work->RemoveAll().ok());
  EXPECT_TRUE(work->Entries().empty());
  EXPECT_TRUE(victim.Untouched());
}

TEST(OwnedDirectoryTest, RemoveFilesLeavesLinksDirectoriesAndHiddenFiles) {
  test::TempDir dir;
  Victim victim(dir);
  dir.Write("node1/MUFFIN.QWK", "x");
  dir.Write("node1/messages.dat", "x");
  dir.Write("node1/.hidden", "x");
  dir.Write("node1/bad/MUFFIN.REP.1", "x");
  // The link has an ordinary file name and a regular file behind it, yet it must stay, because the
  // entry itself is not a regular file.
  fs::create_symlink(victim.path + "/muffin.sqd", dir.Sub("node1/control.dat"));
  Result<OwnedDirectory> node = OwnedDirectory::Open(dir.Sub("node1"));
  ASSERT_TRUE(node.ok());
  EXPECT_TRUE(node->RemoveFiles(/*keep_hidden=*/true).ok());
  std::vector<std::string> left;
  for (const OwnedEntry& e : node->Entries()) left.push_back(e.name);
  // The vectors are compared in order, so Entries has to return sorted names. "bad" stays with its
  // contents because RemoveFiles does not go down into directories.
  EXPECT_EQ(left, (std::vector<std::string>{".hidden", "bad", "control.dat"}));
  EXPECT_TRUE(IsRegularFile(dir.Sub("node1/bad/MUFFIN.REP.1")));
  EXPECT_TRUE(victim.Untouched());
  EXPECT_TRUE(node->RemoveFiles(/*keep_hidden=*/false).ok());
  EXPECT_FALSE(PathExistsOnDisk(dir.Sub("node1/.hidden")));
}

TEST(OwnedDirectoryTest, MoveHereNeverReplaces) {
  test::TempDir dir;
  dir.Write("from/MUFFIN.REP", "new");
  dir.Write("to/MUFFIN.REP.1", "old");
  Result<OwnedDirectory> from = OwnedDirectory::Open(dir.Sub("from")),
                         to = OwnedDirectory::Open(dir.Sub("to"));
  ASSERT_TRUE(from.ok() && to.ok());
  // A refused move leaves both sides as they were: the target still reads "old", and the source is
  // still there for the move to "MUFFIN.REP.2".
  EXPECT_EQ(to->MoveHere(*from, "MUFFIN.REP", "MUFFIN.REP.1").kind(), ErrorKind::kExists);
  EXPECT_EQ(dir.Read("to/MUFFIN.REP.1"), "old");
  EXPECT_TRUE(to->MoveHere(*from, "MUFFIN.REP", "MUFFIN.REP.2").ok());
  EXPECT_EQ(dir.Read("to/MUFFIN.REP.2"), "new");
  EXPECT_FALSE(from->HasFile("MUFFIN.REP"));
  // The successful move took the source away, so a further attempt reports it as not found.
  EXPECT_EQ(to->MoveHere(*from, "MUFFIN.REP", "MUFFIN.REP.3").kind(), ErrorKind::kNotFound);
}

TEST(OwnedDirectoryTest, FileBytesCountsFilesInSubdirectoriesButNotLinkTargets) {
  test::TempDir dir;
  Victim victim(dir);
  dir.Write("u/a", std::string(1000, 'a'));
  dir.Write("u/sub/b", std::string(24, 'b'));
  fs::create_symlink(victim.path, dir.Sub("u/link"));
  fs::create_symlink(victim.path + "/muffin.sqd", dir.Sub("u/filelink"));
  Result<OwnedDirectory> u = OwnedDirectory::Open(dir.Sub("u"));
  ASSERT_TRUE(u.ok());
  // 1000 bytes in "a" and 24 in "sub/b" make 1024. Following the links would add 13 bytes for the
  // directory and 4 for the file, giving 1041.
  EXPECT_EQ(u->FileBytes(), 1024u);
  EXPECT_TRUE(u->HasFile("a"));
  // A link to a regular file does not count as a file here, and neither does a directory.
  EXPECT_FALSE(u->HasFile("filelink"));
  EXPECT_FALSE(u->HasFile("sub"));
}

}  // namespace
}  // namespace plim
