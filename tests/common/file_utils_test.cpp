/*
 * Tries the helpers that test, erase, create and copy files by DOS path. The fixture maps drive D
 * to a temporary directory, so a path such as D:\DOOR\WELCOME.ANS reaches a host file whatever the
 * case of its name. Tests prepare files on the host side through dir_, call a helper with the DOS
 * path and then look at the result from either side.
 */
#include "common/file_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// dir_ is declared first because the constructor needs its path for the drive. GoogleTest builds a
// new fixture for each test, so no files carry over between them.
class FileUtilsTest : public ::testing::Test {
 protected:
  FileUtilsTest() { paths_.SetDrive('D', dir_.path()); }
  test::TempDir dir_;
  PathMap paths_;
};

TEST_F(FileUtilsTest, ExistenceAndErase) {
  dir_.Write("Door/Welcome.ANS", "hi");
  EXPECT_TRUE(FileExists(HostFileSystem(), paths_, "D:\\DOOR\\WELCOME.ANS"));
  EXPECT_TRUE(FileExists(HostFileSystem(), paths_, dir_.Sub("door/welcome.ans")));
  EXPECT_FALSE(FileExists(HostFileSystem(), paths_, "D:\\DOOR"));  // a directory is no file
  EXPECT_FALSE(FileExists(HostFileSystem(), paths_, "D:\\DOOR\\NONE"));
  EXPECT_FALSE(FileExists(HostFileSystem(), paths_, ""));
  // A name of 300 characters is longer than the host allows for one entry; the answer must be a
  // plain false.
  EXPECT_FALSE(FileExists(HostFileSystem(), paths_, "D:\\" + std::string(300, 'x')));

  EXPECT_TRUE(DirExists(HostFileSystem(), paths_, "D:\\DOOR\\"));
  EXPECT_TRUE(DirExists(HostFileSystem(), paths_, "d:\\door"));
  EXPECT_FALSE(DirExists(HostFileSystem(), paths_, "D:\\DOOR\\WELCOME.ANS"));
  EXPECT_FALSE(DirExists(HostFileSystem(), paths_, "D:\\NOPE"));

  EXPECT_FALSE(DeleteFile(HostFileSystem(), paths_, "D:\\DOOR"));  // directories are not erased
  EXPECT_TRUE(DeleteFile(HostFileSystem(), paths_, "D:\\DOOR\\WELCOME.ANS"));
  EXPECT_FALSE(FileExists(HostFileSystem(), paths_, "D:\\DOOR\\WELCOME.ANS"));
  // Erasing again reports false, because the file is already gone.
  EXPECT_FALSE(DeleteFile(HostFileSystem(), paths_, "D:\\DOOR\\WELCOME.ANS"));
}

TEST_F(FileUtilsTest, MakeDirReusesAnExistingCase) {
  MakeDir(HostFileSystem(), paths_, "D:\\work\\");
  EXPECT_TRUE(IsDirectory(dir_.Sub("work")));
  MakeDir(HostFileSystem(), paths_, "D:\\WORK");  // exists in another case: nothing new
  // Counted on the host, where "work" and "WORK" could exist side by side: a second directory
  // would make this 2.
  EXPECT_EQ(FindFiles(dir_.path(), "*", EntryKind::kDirectory).size(), 1u);
  MakeDir(HostFileSystem(), paths_, "D:\\NO\\SUCH");  // parent missing: nothing, no crash
  EXPECT_FALSE(DirExists(HostFileSystem(), paths_, "D:\\NO\\SUCH"));
}

TEST_F(FileUtilsTest, CopyFileResults) {
  std::string big;
  // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, so zeros and
  // line ends are copied too.
  for (int i = 0; i < 5000; ++i) big += static_cast<char>(i * 7);
  dir_.Write("src.bin", big);
  // Spaces around either name are ignored.
  EXPECT_EQ(CopyFile(HostFileSystem(), paths_, " D:\\SRC.BIN ", "D:\\dst.bin"), kCopied);
  EXPECT_EQ(dir_.Read("dst.bin"), big);
  EXPECT_EQ(CopyFile(HostFileSystem(), paths_, "D:\\SRC.BIN", " D:\\SRC.BIN"), kCopySameName);
  EXPECT_EQ(CopyFile(HostFileSystem(), paths_, "D:\\SRC.BIN", "d:\\src.bin"),
            kCopySameName);  // same file, other text
  // Opening the destination for a copy onto itself could empty the source, so its bytes are
  // compared after both refusals.
  EXPECT_EQ(dir_.Read("src.bin"), big);
  EXPECT_EQ(CopyFile(HostFileSystem(), paths_, "D:\\NONE.BIN", "D:\\X.BIN"), kCopyNoSource);
  EXPECT_EQ(CopyFile(HostFileSystem(), paths_, "D:\\SRC.BIN", "D:\\NODIR\\X.BIN"), kCopyNoDestination);
  // On Linux /dev/full can be opened but every write fails as if the disk were full, so this
  // reaches the write error and not the missing destination.
  EXPECT_EQ(CopyFile(HostFileSystem(), paths_, "D:\\SRC.BIN", "/dev/full"), kCopyShortBlock);
  dir_.Write("empty", "");
  // A source without bytes is a success and still makes the destination.
  EXPECT_EQ(CopyFile(HostFileSystem(), paths_, "D:\\EMPTY", "D:\\empty2"), kCopied);
  EXPECT_EQ(dir_.Read("empty2"), "");
}

}  // namespace
}  // namespace plim
