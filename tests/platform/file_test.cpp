/*
 * Exercises opening, whole-file helpers, directories, pattern search, temporary files and
 * byte-range locks on real files in a temporary directory. Paths are often given in another case
 * than the one on disk, so a passing step also shows that the lookup reached the existing entry
 * instead of making a second one. Steps within a test build on each other, each working on the
 * files the earlier ones left. Locks are probed both from forked children and from a second open
 * in the same process.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_path.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

TEST(FileTest, OpenCreateReadWriteAnyCase) {
  test::TempDir dir;
  dir.Write("Data/Base.Dat", "hello");
  auto f = HostFileSystem().Open(dir.Sub("DATA/BASE.DAT"), OpenMode::kReadWrite);
  ASSERT_TRUE(f.ok()) << f.status().ToString();
  char buf[16] = {};
  auto n = f->ReadAt(1, buf, sizeof buf);
  ASSERT_TRUE(n.ok());
  // Reading from offset 1 of a 5-byte file returns 4 bytes; a short count is a success, and it
  // bounds the string.
  EXPECT_EQ(std::string(buf, *n), "ello");
  EXPECT_EQ(*f->ReadAt(10, buf, 4), 0u);  // past the end
  // Writing at 7 in a 5-byte file leaves bytes 5 and 6 as a zero-filled gap and makes the size 8.
  // The append makes it 9, and the cut to 6 keeps "hello" and one zero of the gap.
  ASSERT_TRUE(f->WriteAt(7, "!", 1).ok());
  EXPECT_EQ(*f->Size(), 8u);
  ASSERT_TRUE(f->Append("?", 1).ok());
  ASSERT_TRUE(f->Truncate(6).ok());
  f->Close();
  EXPECT_FALSE(f->is_open());
  // The explicit length of 6 is needed, since the string would otherwise end at the zero byte.
  EXPECT_EQ(dir.Read("Data/Base.Dat"), std::string("hello\0", 6));

  auto missing = HostFileSystem().Open(dir.Sub("none"), OpenMode::kRead);
  EXPECT_EQ(missing.status().kind(), ErrorKind::kNotFound);
  // DOS knows 2 as file not found and 5 as access denied; a directory opened as a file gives the
  // second.
  EXPECT_EQ(missing.status().DosCode(), 2);
  auto a_dir = HostFileSystem().Open(dir.Sub("data"), OpenMode::kRead);
  EXPECT_FALSE(a_dir.ok());
  EXPECT_EQ(a_dir.status().DosCode(), 5);

  auto created = HostFileSystem().Create(dir.Sub("DATA/NEW.SQD"), true);
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(created->path(), dir.Sub("Data/new.sqd"));
  // A third spelling of the name must find the file just created in lower case, not add another
  // beside it.
  auto same = HostFileSystem().OpenOrCreate(dir.Sub("data/NEW.sqd"));
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(same->path(), dir.Sub("Data/new.sqd"));
}

TEST(FileTest, WholeFileHelpers) {
  test::TempDir dir;
  ASSERT_TRUE(WriteWholeFile(dir.Sub("a.bin"), Bytes{1, 2, 3}).ok());
  EXPECT_EQ(*ReadWholeFile(dir.Sub("A.BIN")), (Bytes{1, 2, 3}));
  // The argument "A.BIN" must replace "a.bin" under its old name, which is why the next read uses
  // the lower-case name.
  ASSERT_TRUE(WriteWholeFileAtomic(dir.Sub("A.BIN"), Bytes{9}).ok());  // replaces the variant
  EXPECT_EQ(dir.Read("a.bin"), "\x09");
  EXPECT_EQ(FindFiles(dir.path(), "*").size(), 1u);  // no temporary file left
  ASSERT_TRUE(AppendToFile(dir.Sub("log.txt"), "one\n").ok());
  ASSERT_TRUE(AppendToFile(dir.Sub("LOG.TXT"), "two\n").ok());
  EXPECT_EQ(dir.Read("log.txt"), "one\ntwo\n");
  ASSERT_TRUE(CopyFileTo(dir.Sub("log.txt"), dir.Sub("copy.txt")).ok());
  EXPECT_EQ(dir.Read("copy.txt"), "one\ntwo\n");
  ASSERT_TRUE(RenameFile(dir.Sub("COPY.TXT"), dir.Sub("moved.txt")).ok());
  EXPECT_FALSE(IsRegularFile(dir.Sub("copy.txt")));
  EXPECT_TRUE(IsRegularFile(dir.Sub("MOVED.TXT")));
  EXPECT_EQ(*FileSize(dir.Sub("moved.txt")), 8u);
  EXPECT_FALSE(FileSize(dir.path()).ok());
  ASSERT_TRUE(RemoveFile(dir.Sub("Moved.txt")).ok());
  EXPECT_FALSE(RemoveFile(dir.Sub("moved.txt")).ok());
}

TEST(FileTest, Directories) {
  test::TempDir dir;
  ASSERT_TRUE(MakeDirectories(dir.Sub("a/b/c")).ok());
  EXPECT_TRUE(IsDirectory(dir.Sub("A/B/C")));
  // Making a tree that exists is a success. The count after it is 1 because a second top-level "A"
  // must not appear next to "a".
  ASSERT_TRUE(MakeDirectories(dir.Sub("A/B/C")).ok());  // already there in another case
  EXPECT_EQ(FindFiles(dir.path(), "*", EntryKind::kDirectory).size(), 1u);
  dir.Write("a/b/c/x.txt", "x");
  dir.Write("a/file", "f");
  // A regular file in the middle of the path cannot be passed through, so this has to fail.
  EXPECT_FALSE(MakeDirectories(dir.Sub("a/file/sub")).ok());
  ASSERT_TRUE(RemoveTree(dir.Sub("A")).ok());
  EXPECT_FALSE(PathExistsOnDisk(dir.Sub("a")));

  std::string old = CurrentDirectory();
  ASSERT_TRUE(MakeDirectory(dir.Sub("Work")).ok());
  ASSERT_TRUE(ChangeDirectory(dir.Sub("WORK")).ok());
  EXPECT_EQ(BaseName(CurrentDirectory()), "Work");
  ASSERT_TRUE(ChangeDirectory(old).ok());
}

TEST(FileTest, RemoveTreeDoesNotFollowLinks) {
  test::TempDir dir;
  dir.Write("keep/precious.txt", "p");
  dir.Write("work/tmp.txt", "t");
  // Following this link during removal would delete the file under "keep", which lies outside the
  // tree being removed.
  ASSERT_EQ(::symlink(dir.Sub("keep").c_str(), dir.Sub("work/link").c_str()), 0);
  ASSERT_TRUE(RemoveTree(dir.Sub("work")).ok());
  EXPECT_EQ(dir.Read("keep/precious.txt"), "p");
}

TEST(FileTest, FindFilesByPattern) {
  test::TempDir dir;
  for (const char* n : {"1.MSG", "2.msg", "10.Msg", "lastread", "notes.txt", "a.b.c"}) dir.Write(n, "x");
  dir.Write("sub.msg/inner", "x");
  // Joins the found names in the order returned, each with a blank after it, so one comparison
  // checks both the set and its order.
  auto names = [&](const char* pattern, EntryKind kind = EntryKind::kRegularFile) {
    std::string out;
    for (const auto& e : FindFiles(dir.path(), pattern, kind)) out += e.name + " ";
    return out;
  };
  // The order is by characters, not by number: "10.Msg" comes before "2.msg". The directory
  // "sub.msg" fits the pattern but is left out until the kind allows it.
  EXPECT_EQ(names("*.msg"), "1.MSG 10.Msg 2.msg ");
  EXPECT_EQ(names("?.MSG"), "1.MSG 2.msg ");
  EXPECT_EQ(names("LASTREAD"), "lastread ");
  EXPECT_EQ(names("*.msg", EntryKind::kAny), "1.MSG 10.Msg 2.msg sub.msg ");
  EXPECT_EQ(names("*", EntryKind::kDirectory), "sub.msg ");
  EXPECT_EQ(names("*.*").size(), names("*").size());  // "*.*" takes names without a dot too
  EXPECT_EQ(FindFiles(dir.Sub("none"), "*").size(), 0u);

  EXPECT_TRUE(MatchPattern("*.*", "lastread"));
  // "A" takes the first letter in either case, "*" takes "xx", "b" matches itself and "?" needs
  // exactly one more character, here "c". Without that character, as in "axxb", there is no match.
  EXPECT_TRUE(MatchPattern("A*B?", "axxbc"));
  EXPECT_FALSE(MatchPattern("A*B?", "axxb"));
  EXPECT_FALSE(MatchPattern("*.txt", "a.txt.bak"));
  EXPECT_TRUE(MatchPattern("", ""));
  EXPECT_FALSE(MatchPattern("", "a"));
}

TEST(FileTest, NewFilesGetTheUsualModeAndReplacedFilesKeepTheirs) {
  test::TempDir dir;
  // The mask is process-wide state, fixed here so the expected mode can be computed: 0666 without
  // the bits of 022 is 0644. It is restored at the end.
  mode_t mask = ::umask(022);
  auto tmp = MakeTempFile(dir.path(), "plim");
  ASSERT_TRUE(tmp.ok());
  struct stat st {};
  ASSERT_EQ(::stat(tmp->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // readable by the BBS and tossers, like any new file
  // Mode 0664 has the group write bit that a mask of 022 would take from a new file, so finding it
  // afterwards shows the old mode was carried over to the replacement.
  dir.Write("shared.dat", "old");
  ::chmod(dir.Sub("shared.dat").c_str(), 0664);
  ASSERT_TRUE(WriteWholeFileAtomic(dir.Sub("shared.dat"), Bytes{'n'}).ok());
  ASSERT_EQ(::stat(dir.Sub("shared.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  ::umask(mask);
}

TEST(FileTest, TempFilesAreUnique) {
  test::TempDir dir;
  auto a = MakeTempFile(dir.path(), "plim");
  auto b = MakeTempFile(dir.path(), "plim");
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(IsRegularFile(*a));
  EXPECT_FALSE(MakeTempFile(dir.Sub("none"), "plim").ok());
}

// A child program's messages: the scratch file has no name left on disk, and its head
// and tail read back within their limits.
TEST(FileTest, ScratchFileHasNoNameAndReadsBackHeadAndTail) {
  auto scratch = OpenScratchFile();
  ASSERT_TRUE(scratch.ok()) << scratch.status().ToString();
  EXPECT_FALSE(PathExistsOnDisk(scratch->path()));
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(scratch->WriteAt(0, text.data(), text.size()).ok());
  EXPECT_EQ(ReadFileText(*scratch), text);
  EXPECT_EQ(ReadFileText(*scratch, 7), "line 0\n");
  EXPECT_EQ(ReadFileTail(*scratch, 10), "line 1999\n");
  EXPECT_EQ(ReadFileTail(*scratch, text.size() + 100), text);
}

// Runs `body` in a child process and returns its exit code.
template <typename F>
int InChild(F body) {
  pid_t pid = ::fork();
  // _exit skips the exit handlers and stdio buffers copied from the parent, so the child does not
  // print the test program's pending output again.
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // 99 marks a child that did not end by exiting, which keeps a crash apart from the codes the
  // callers use.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(FileLockTest, LocksHoldBetweenProcesses) {
  test::TempDir dir;
  dir.Write("base.sqd", "data");
  auto f = HostFileSystem().Open(dir.Sub("base.sqd"), OpenMode::kReadWrite);
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE(f->TryLock(0, 1).ok());
  std::string path = dir.Sub("base.sqd");
  // The child opens the file itself, because a descriptor inherited through fork shares the
  // parent's open file and would not act as a separate holder. Its exit code is 0 for locked, 1
  // for refused, 2 for a failed open and 3 for another error. A lock it gets ends with the
  // process.
  auto other_try = [path](std::uint64_t offset) {
    return InChild([path, offset] {
      auto g = HostFileSystem().Open(path, OpenMode::kReadWrite);
      if (!g.ok()) return 2;
      Status s = g->TryLock(offset, 1);
      return s.ok() ? 0 : (s.kind() == ErrorKind::kAccessDenied ? 1 : 3);
    });
  };
  EXPECT_EQ(other_try(0), 1);  // refused: another process holds it
  EXPECT_EQ(other_try(1), 0);  // other bytes are free

  // Opening and closing the same file again in this process keeps the lock.
  {
    // Traditional POSIX record locks are dropped when a process closes any descriptor of the file,
    // so this would fail if the lock belonged to the process instead of the open file.
    auto again = HostFileSystem().Open(path, OpenMode::kRead);
    ASSERT_TRUE(again.ok());
  }
  EXPECT_EQ(other_try(0), 1);

  ASSERT_TRUE(f->Unlock(0, 1).ok());
  EXPECT_EQ(other_try(0), 0);
}

TEST(FileLockTest, TwoDescriptorsInOneProcessConflict) {
  test::TempDir dir;
  dir.Write("base.sqd", "data");
  auto a = HostFileSystem().Open(dir.Sub("base.sqd"), OpenMode::kReadWrite);
  auto b = HostFileSystem().Open(dir.Sub("base.sqd"), OpenMode::kReadWrite);
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_TRUE(a->TryLock(0, 1).ok());
  // Two opens in one process must exclude each other, which locks owned per process would not do.
  EXPECT_EQ(b->TryLock(0, 1).kind(), ErrorKind::kAccessDenied);
  a->Close();  // closing the holder releases it
  EXPECT_TRUE(b->TryLock(0, 1).ok());
}

}  // namespace
}  // namespace plim
