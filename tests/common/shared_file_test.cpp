/*
 * Exercises SharedFiles on real files below a temporary directory mapped as drive C. Some calls
 * take a path and do their whole work at once, such as ReadFileAt and ExtendFileTo; others work on
 * a File that OpenWithRetry must have opened first. Failures come back as numeric codes, with 0
 * for success, and LastFileError repeats the code of the last operation. A fake clock lets the
 * tests measure the waiting between lock attempts without spending the time, and a recording sink
 * keeps the log lines.
 */
#include "common/shared_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// files_ comes last because it is built from the members above it, including the address of log_.
// They must be constructed before it and destroyed after it.
class SharedFilesTest : public ::testing::Test {
 protected:
  SharedFilesTest() : files_(HostFileSystem(), paths_, clock_, &log_) { paths_.SetDrive('C', dir_.path()); }
  test::TempDir dir_;
  PathMap paths_;
  FakeClock clock_;
  RecordingLogSink log_;
  SharedFiles files_;
};

TEST_F(SharedFilesTest, ABbsOfManyBasesReadsItsDirectoryOnce) {
  // The configuration names the bases in another case than the files have on disk.
  for (int i = 1; i <= 300; ++i) dir_.Write("MAX/Msg/area" + std::to_string(i) + ".sqd", "data");
  for (int i = 1; i <= 300; ++i) {
    const std::string base = "C:\\MAX\\Msg\\Area" + std::to_string(i);
    ASSERT_EQ(files_.FileSizeOf(base + ".sqd"), 4);
    // A missing name must be answered from the remembered listing as well; reading the directory
    // again for each miss would raise the count checked below.
    ASSERT_EQ(files_.FileSizeOf(base + ".sql"), -1);  // no last-read file yet
    const std::uint8_t pointer[4] = {7, 0, 0, 0};
    // Creating this file changes the directory, yet the count must stay at 1, so files made
    // through SharedFiles have to enter the listing without a new read. Four bytes at offset 4
    // also give the size 8 expected next, with zeros in front.
    ASSERT_EQ(files_.WriteFileAt(base + ".sql", pointer, 4, 4), 0);
    ASSERT_EQ(files_.FileSizeOf(base + ".SQL"), 8);
  }
  EXPECT_EQ(files_.directories().directory_reads(), 1u);
  EXPECT_EQ(dir_.Read("MAX/Msg/area300.sql"), std::string("\0\0\0\0\x07\0\0\0", 8));  // made in lower case

  // A base another program adds meanwhile is found: the directory changed, so it is read again.
  dir_.Write("MAX/Msg/AREA301.SQD", "new");
  // This file was written through dir_, around SharedFiles, so only the change of the directory
  // itself can reveal it.
  EXPECT_EQ(files_.FileSizeOf("C:\\MAX\\Msg\\Area301.sqd"), 3);
  EXPECT_EQ(files_.directories().directory_reads(), 2u);
}

TEST_F(SharedFilesTest, SizeAndExistenceOfFilesAndDirectories) {
  dir_.Write("max/msg/Muffin.SQD", "0123456789");
  EXPECT_EQ(files_.FileSizeOf("C:\\MAX\\MSG\\MUFFIN.SQD"), 10);      // door path, any case
  EXPECT_EQ(files_.FileSizeOf(dir_.Sub("max/msg/muffin.sqd")), 10);  // host path
  EXPECT_EQ(files_.FileSizeOf("C:\\MAX\\MSG\\NONE.SQD"), -1);
  EXPECT_EQ(files_.FileSizeOf("C:\\MAX\\MSG"), -1);  // a directory is no file
  // A name too long for the host gives the same -1 as a missing file.
  EXPECT_EQ(files_.FileSizeOf("C:\\" + std::string(300, 'a')), -1);

  EXPECT_TRUE(files_.BaseFileExists("C:\\MAX\\MSG\\MUFFIN.SQD"));
  EXPECT_FALSE(files_.BaseFileExists("C:\\MAX\\MSG"));
  EXPECT_FALSE(files_.BaseFileExists(""));

  EXPECT_TRUE(files_.PathExists("C:\\MAX\\MSG"));
  EXPECT_TRUE(files_.PathExists("C:\\MAX\\MSG\\"));
  EXPECT_TRUE(files_.PathExists(dir_.Sub("max/msg/")));
  EXPECT_TRUE(files_.PathExists("C:\\MAX\\MSG\\MUFFIN.SQD"));
  EXPECT_FALSE(files_.PathExists("C:\\MAX\\NOPE\\"));
  EXPECT_FALSE(files_.PathExists(std::string(300, 'a')));
}

TEST_F(SharedFilesTest, ReadFileAtMissingFileLeavesBufferAlone) {
  char buf[4] = {'k', 'e', 'e', 'p'};
  EXPECT_EQ(files_.ReadFileAt("C:\\NONE.DAT", buf, 4, 0), 2);
  EXPECT_EQ(files_.LastFileError(), 2);
  EXPECT_EQ(std::string(buf, 4), "keep");
  // A missing directory gives the same code as a missing file, and the buffer is again left alone,
  // so callers may fill it with defaults before the call.
  EXPECT_EQ(files_.ReadFileAt("C:\\NODIR\\NONE.DAT", buf, 4, 0), 2);
  EXPECT_EQ(std::string(buf, 4), "keep");
}

TEST_F(SharedFilesTest, ReadFileAtOffsetsAndShortReads) {
  dir_.Write("data.bin", "abcdefghij");
  char buf[4] = {};
  EXPECT_EQ(files_.ReadFileAt("C:\\DATA.BIN", buf, 4, 3), 0);
  EXPECT_EQ(std::string(buf, 4), "defg");
  EXPECT_EQ(files_.LastFileError(), 0);
  char tail[4] = {'.', '.', '.', '.'};
  // From offset 8 of 10 bytes only two can be read. They are delivered although the code is 100,
  // and the rest of the buffer keeps its dots.
  EXPECT_EQ(files_.ReadFileAt("C:\\DATA.BIN", tail, 4, 8), 100);  // only "ij" is there
  EXPECT_EQ(std::string(tail, 4), "ij..");
  EXPECT_EQ(files_.ReadFileAt("C:\\", buf, 4, 0), 5);  // a directory
}

TEST_F(SharedFilesTest, WriteFileAtCreatesAndPatches) {
  EXPECT_EQ(files_.WriteFileAt("C:\\NEW.SQD", "hello", 5, 0), 0);
  EXPECT_EQ(dir_.Read("new.sqd"), "hello");  // new files are made in lower case
  EXPECT_EQ(files_.WriteFileAt("C:\\NEW.SQD", "J", 1, 0), 0);
  // The file has 5 bytes, so writing at offset 7 leaves bytes 5 and 6 as zeros and makes the size
  // 8.
  EXPECT_EQ(files_.WriteFileAt("C:\\NEW.SQD", "!", 1, 7), 0);
  EXPECT_EQ(dir_.Read("new.sqd"), std::string("Jello\0\0!", 8));
  EXPECT_NE(files_.WriteFileAt("C:\\NODIR\\X.SQD", "x", 1, 0), 0);
  EXPECT_NE(files_.WriteFileAt("C:\\", "x", 1, 0), 0);
}

// Despite its name the call does not truncate: two bytes over "12345" leave "ab345", and no data
// at all leaves an existing file as it was.
TEST_F(SharedFilesTest, CreateFileWithNothingMakesEmptyOrKeeps) {
  EXPECT_EQ(files_.CreateFileWith("C:\\EMPTY.SQI", nullptr, 0), 0);
  EXPECT_EQ(files_.FileSizeOf("C:\\EMPTY.SQI"), 0);
  dir_.Write("kept.sql", "12345");
  EXPECT_EQ(files_.CreateFileWith("C:\\KEPT.SQL", nullptr, 0), 0);
  EXPECT_EQ(dir_.Read("kept.sql"), "12345");
  EXPECT_EQ(files_.CreateFileWith("C:\\KEPT.SQL", "ab", 2), 0);
  EXPECT_EQ(dir_.Read("kept.sql"), "ab345");
}

TEST_F(SharedFilesTest, ExtendFileTo) {
  dir_.Write("ten.dat", "0123456789");
  EXPECT_EQ(files_.ExtendFileTo("C:\\TEN.DAT", 20000), 0);
  std::string data = dir_.Read("ten.dat");
  ASSERT_EQ(data.size(), 20000u);
  EXPECT_EQ(data.substr(0, 10), "0123456789");
  // Every byte from the old end at 10 up to 20000 has to be zero.
  EXPECT_EQ(data.find_first_not_of('\0', 10), std::string::npos);

  EXPECT_EQ(files_.ExtendFileTo("C:\\TEN.DAT", 5), 0);  // not larger: unchanged
  EXPECT_EQ(files_.FileSizeOf("C:\\TEN.DAT"), 20000);
  EXPECT_EQ(files_.ExtendFileTo("C:\\FRESH.DAT", 8001), 0);  // created when missing
  EXPECT_EQ(files_.FileSizeOf("C:\\FRESH.DAT"), 8001);
  EXPECT_EQ(files_.ExtendFileTo("C:\\NEW0.DAT", 0), 0);
  EXPECT_EQ(files_.FileSizeOf("C:\\NEW0.DAT"), 0);
}

TEST_F(SharedFilesTest, MakePathCreatesEveryLevel) {
  EXPECT_TRUE(files_.MakePath("C:\\A\\B\\C"));
  EXPECT_TRUE(files_.PathExists("C:\\A"));
  EXPECT_TRUE(files_.PathExists("C:\\A\\B"));
  EXPECT_TRUE(files_.PathExists("C:\\A\\B\\C"));
  EXPECT_TRUE(files_.MakePath("C:\\A\\B\\C\\"));  // exists already
  // On a host that tells cases apart, making a new "a" beside "A" would split the tree; only the
  // last level is new here and keeps the case it was given.
  EXPECT_TRUE(files_.MakePath("c:\\a\\b\\d"));    // reuses A and B in their case
  EXPECT_TRUE(files_.PathExists(dir_.Sub("A/B/d")));
  EXPECT_TRUE(files_.MakePath(dir_.Sub("x/y/z")));  // host paths too
  dir_.Write("file", "x");
  // FILE is a regular file, so nothing can be made below it and the call has to report failure.
  EXPECT_FALSE(files_.MakePath("C:\\FILE\\SUB"));  // a file stands in the way
  EXPECT_FALSE(files_.MakePath(""));
}

TEST_F(SharedFilesTest, TempFileNameMakesNewFiles) {
  // The call also creates the empty file, which reserves the name: the second call must then
  // choose another one.
  std::string a = files_.TempFileName("C:\\");
  std::string b = files_.TempFileName("C:\\");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(files_.BaseFileExists(a));
  EXPECT_EQ(files_.FileSizeOf(a), 0);
  // An empty string is the sign of failure, here for a directory that does not exist.
  EXPECT_EQ(files_.TempFileName("C:\\NO\\SUCH\\DIR"), "");
}

TEST_F(SharedFilesTest, OpenWithRetryReportsCodes) {
  File f;
  EXPECT_FALSE(files_.OpenWithRetry("C:\\MISSING", OpenMode::kRead, &f));
  EXPECT_EQ(files_.LastFileError(), 2);
  dir_.Write("there", "x");
  EXPECT_TRUE(files_.OpenWithRetry("C:\\THERE", OpenMode::kReadWrite, &f));
  EXPECT_EQ(files_.LastFileError(), 0);
  EXPECT_TRUE(f.is_open());
  char buf[8];
  std::size_t got = 99;
  // Asking for 8 bytes of a 1 byte file succeeds with got at 1, unlike ReadFileAt, which reports a
  // short read as code 100.
  EXPECT_TRUE(files_.ReadWithRetry(f, 0, buf, sizeof buf, &got));
  EXPECT_EQ(got, 1u);
  // Offset 1 is the end of the file, so the write appends and "x" becomes "xyz".
  EXPECT_TRUE(files_.WriteWithRetry(f, 1, "yz", 2));
  f.Close();
  EXPECT_EQ(dir_.Read("there"), "xyz");
}

TEST_F(SharedFilesTest, LockAndUnlockInOneProcess) {
  dir_.Write("base.sqd", "x");
  File f;
  ASSERT_TRUE(files_.OpenWithRetry("C:\\BASE.SQD", OpenMode::kReadWrite, &f));
  EXPECT_EQ(files_.LockRange(f, 0, 1), 0);
  EXPECT_EQ(files_.UnlockRange(f, 0, 1), 0);
  EXPECT_EQ(clock_.MonotonicMs(), 0);  // no waiting when free
}

// Both files are open in the same process, so the lock has to belong to the open file. Classic
// POSIX record locks belong to the process and would let the second one through.
TEST_F(SharedFilesTest, LockOfOneDescriptorBlocksAnotherUntilTheRetriesEnd) {
  dir_.Write("base.sqd", "x");
  File holder, other;
  ASSERT_TRUE(files_.OpenWithRetry("C:\\BASE.SQD", OpenMode::kReadWrite, &holder));
  ASSERT_TRUE(files_.OpenWithRetry("C:\\BASE.SQD", OpenMode::kReadWrite, &other));
  ASSERT_EQ(files_.LockRange(holder, 0, 1), 0);
  EXPECT_EQ(files_.LockRange(other, 0, 1), 33);
  EXPECT_EQ(files_.LastFileError(), 33);
  // The pauses fall between attempts, so 150 attempts make 149 pauses, or 14900 ms on the fake
  // clock.
  EXPECT_EQ(clock_.MonotonicMs(), 149 * 100);   // 150 attempts, 100 ms apart
  EXPECT_EQ(files_.LockRange(other, 1, 1), 0);  // other bytes are free
  ASSERT_EQ(files_.UnlockRange(holder, 0, 1), 0);
  // Once the holder lets go, the same File that failed before gets the range.
  EXPECT_EQ(files_.LockRange(other, 0, 1), 0);
}

// EAGAIN and EACCES are the two errors POSIX allows for a range locked by someone else, so both
// give 33, the code LockRange ends with after its retries. Errors that mean the host cannot lock
// at all give 1, and a bad descriptor gives 100.
TEST(LockAttemptCodeTest, CodesOfLockResults) {
  EXPECT_EQ(LockAttemptCode(Status::Ok()), 0);
  EXPECT_EQ(LockAttemptCode(Status::FromErrno(EAGAIN, "x")), 33);
  EXPECT_EQ(LockAttemptCode(Status::FromErrno(EACCES, "x")), 33);
  EXPECT_EQ(LockAttemptCode(Status::FromErrno(ENOLCK, "x")), 1);  // LockRange takes it as locked
  EXPECT_EQ(LockAttemptCode(Status::FromErrno(EOPNOTSUPP, "x")), 1);
  EXPECT_EQ(LockAttemptCode(Status::FromErrno(EBADF, "x")), 100);
}

TEST_F(SharedFilesTest, FailedWriteIsNoticed) {
  dir_.Write("ro.dat", "x");
  File f;
  ASSERT_TRUE(files_.OpenWithRetry("C:\\RO.DAT", OpenMode::kRead, &f));
  // The file was opened for reading, so the host refuses the write. Only a code other than 0 is
  // required, not a particular one.
  EXPECT_FALSE(files_.WriteWithRetry(f, 0, "y", 1));
  EXPECT_NE(files_.LastFileError(), 0);
}

}  // namespace
}  // namespace plim

namespace plim {
namespace {

TEST_F(SharedFilesTest, WriteFileAtFailureSaysErrorWriting) {
  // The path is a host path to the Linux device that opens normally and fails each write for lack
  // of space, so the error arises in the write and not in the open.
  EXPECT_EQ(files_.WriteFileAt("/dev/full", "x", 1, 0), 101);  // disk full
  // log_ is new for each test, so exactly one line means the failure was logged once.
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0], "Error writing");
}

}  // namespace
}  // namespace plim
