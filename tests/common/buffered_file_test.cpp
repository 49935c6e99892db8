/*
 * Drives BufferedFile, which serves reads and writes through a window of a chosen size, against
 * real files in a temporary directory. Each test opens a file through the fixture's SharedFiles,
 * works at the current position and compares bytes with what is on disk. Written bytes may stay in
 * the window for a while, so final contents are read after Close, and one test looks at the disk
 * earlier to see when the window is written back. The last test repeats random operations on a
 * string in memory and expects both to agree throughout.
 */
#include "common/buffered_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// files_ is built from paths_ and clock_, so it must stay declared after them. No drive is mapped
// here, so the tests pass host paths made by dir_.Sub.
class BufferedFileTest : public ::testing::Test {
 protected:
  BufferedFileTest() : files_(HostFileSystem(), paths_, clock_) {}
  test::TempDir dir_;
  PathMap paths_;
  FakeClock clock_;
  SharedFiles files_;
};

TEST_F(BufferedFileTest, OpenCreatesOpenExistingDoesNot) {
  BufferedFile bf(files_, 16);
  // A missing file is refused and the object stays closed, so the same object can be opened again
  // below.
  EXPECT_FALSE(bf.OpenExisting(dir_.Sub("1.msg"), OpenMode::kReadWrite));
  EXPECT_FALSE(bf.is_open());
  EXPECT_TRUE(bf.Open(dir_.Sub("1.msg"), OpenMode::kReadWrite));
  EXPECT_EQ(bf.Size(), 0u);
  EXPECT_TRUE(bf.Close());
  // The file was made as "1.msg"; opening must find it under a name in another case.
  EXPECT_TRUE(bf.OpenExisting(dir_.Sub("1.MSG"), OpenMode::kRead));
  // Open makes a missing file but not a missing parent directory.
  EXPECT_FALSE(bf.Open(dir_.Sub("nodir/2.msg"), OpenMode::kReadWrite));
}

TEST_F(BufferedFileTest, ReadsAcrossWindowsAndStopsAtTheEnd) {
  std::string content;
  for (int i = 0; i < 100; ++i) content += static_cast<char>('A' + i % 26);
  dir_.Write("m.msg", content);
  BufferedFile bf(files_, 16);
  ASSERT_TRUE(bf.OpenExisting(dir_.Sub("m.msg"), OpenMode::kRead));
  std::string got(120, '\0');
  std::size_t n = 0;
  // 120 bytes are asked of a 100 byte file. A short read counts as success, so callers must look
  // at n, not only at the result.
  ASSERT_TRUE(bf.Read(got.data(), got.size(), &n));
  EXPECT_EQ(n, 100u);
  EXPECT_EQ(got.substr(0, n), content);
  EXPECT_EQ(bf.Position(), 100u);
  ASSERT_TRUE(bf.Read(got.data(), 5, &n));
  EXPECT_EQ(n, 0u);
  ASSERT_TRUE(bf.Seek(37));
  ASSERT_TRUE(bf.Read(got.data(), 3, &n));
  // Byte 37 is 'A' + 37 % 26, so the three bytes are "LMN". A wrong offset after the backward seek
  // would give other letters.
  EXPECT_EQ(got.substr(0, 3), content.substr(37, 3));
}

TEST_F(BufferedFileTest, MovingTheWindowWritesTheDirtyOneBack) {
  dir_.Write("m.msg", std::string(64, '.'));
  BufferedFile bf(files_, 16);
  ASSERT_TRUE(bf.OpenExisting(dir_.Sub("m.msg"), OpenMode::kReadWrite));
  ASSERT_TRUE(bf.Write("abc", 3));
  EXPECT_EQ(dir_.Read("m.msg").substr(0, 3), "...");   // still in the window
  ASSERT_TRUE(bf.Seek(40));                            // beyond the window
  EXPECT_EQ(dir_.Read("m.msg").substr(0, 4), "abc.");  // written back, nothing else touched
  ASSERT_TRUE(bf.Write("XY", 2));
  ASSERT_TRUE(bf.Close());
  // 3 + 37 puts "XY" at offset 40, and 40 + 2 + 22 keeps the size at 64.
  std::string want = "abc" + std::string(37, '.') + "XY" + std::string(22, '.');
  EXPECT_EQ(dir_.Read("m.msg"), want);
}

TEST_F(BufferedFileTest, WritingPastTheEndLeavesZerosInTheGap) {
  BufferedFile bf(files_, 16);
  ASSERT_TRUE(bf.Open(dir_.Sub("new.msg"), OpenMode::kReadWrite));
  ASSERT_TRUE(bf.Write("head", 4));
  ASSERT_TRUE(bf.Seek(10));  // inside the window, past the end
  ASSERT_TRUE(bf.Write("tail", 4));
  EXPECT_EQ(bf.Size(), 14u);
  ASSERT_TRUE(bf.Seek(40));  // outside it
  ASSERT_TRUE(bf.Write("!", 1));
  ASSERT_TRUE(bf.Close());
  // The length 14 is given because the literal holds zeros and would otherwise end after "head".
  // With 26 more zeros the "!" lands at offset 40, where the last seek went.
  std::string want = std::string("head\0\0\0\0\0\0tail", 14) + std::string(26, '\0') + "!";
  EXPECT_EQ(dir_.Read("new.msg"), want);
}

TEST_F(BufferedFileTest, SeekWithoutWriteDoesNotGrowTheFile) {
  dir_.Write("m.msg", "abc");
  BufferedFile bf(files_, 16);
  ASSERT_TRUE(bf.OpenExisting(dir_.Sub("m.msg"), OpenMode::kReadWrite));
  ASSERT_TRUE(bf.Seek(10));
  char c;
  // Starts at 9 so that the 0 expected below proves Read has set it.
  std::size_t n = 9;
  ASSERT_TRUE(bf.Read(&c, 1, &n));
  EXPECT_EQ(n, 0u);
  ASSERT_TRUE(bf.Close());
  EXPECT_EQ(dir_.Read("m.msg"), "abc");
}

TEST_F(BufferedFileTest, LongWriteOverExistingBytes) {
  std::string old(100, 'o');
  dir_.Write("m.msg", old);
  BufferedFile bf(files_, 16);
  ASSERT_TRUE(bf.OpenExisting(dir_.Sub("m.msg"), OpenMode::kReadWrite));
  // The write covers bytes 5 to 54: it starts and ends away from the file's ends and needs several
  // windows of 16, so the old bytes on both sides must survive.
  ASSERT_TRUE(bf.Seek(5));
  std::string data(50, 'n');
  ASSERT_TRUE(bf.Write(data.data(), data.size()));
  ASSERT_TRUE(bf.Close());
  EXPECT_EQ(dir_.Read("m.msg"), old.substr(0, 5) + data + old.substr(55));
}

// The same random operations on a BufferedFile and on a plain model must leave the same
// bytes in the file and read the same bytes on the way.
TEST_F(BufferedFileTest, RandomOperationsMatchAPlainFile) {
  // A window of 1 must move for every byte, while 4000 is larger than any starting file, which has
  // at most 300 bytes.
  for (std::size_t window : {1u, 7u, 64u, 4000u}) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      // The generator depends only on window and seed, which the failure messages print, so a
      // failing run can be repeated.
      std::mt19937 rng(seed * 977 + static_cast<unsigned>(window));
      std::string name = "r" + std::to_string(window) + "_" + std::to_string(seed) + ".msg";
      std::string model;
      std::uniform_int_distribution<int> initial(0, 300);
      for (int i = initial(rng); i > 0; --i) model += static_cast<char>(rng());
      dir_.Write(name, model);

      BufferedFile bf(files_, window);
      ASSERT_TRUE(bf.OpenExisting(dir_.Sub(name), OpenMode::kReadWrite));
      std::size_t pos = 0;
      for (int op = 0; op < 200; ++op) {
        int kind = static_cast<int>(rng() % 3);
        if (kind == 0) {
          // Positions reach up to 49 bytes past the end, so later reads find nothing and later
          // writes leave a gap. The 50 also keeps the divisor above zero for an empty model.
          pos = rng() % (model.size() + 50);
          ASSERT_TRUE(bf.Seek(pos));
        } else if (kind == 1) {
          std::size_t n = rng() % 120;
          std::string got(n, '\0');
          std::size_t got_n = 0;
          ASSERT_TRUE(bf.Read(got.data(), n, &got_n));
          // substr throws when pos is beyond the size, hence the test first. A read there yields
          // nothing and leaves the position alone.
          std::string want = pos < model.size() ? model.substr(pos, n) : std::string();
          ASSERT_EQ(got.substr(0, got_n), want) << "window " << window << " seed " << seed << " op " << op;
          pos += want.size();
        } else {
          // At least one byte: with n of 0 past the end, the resize below would still grow the
          // model.
          std::size_t n = 1 + rng() % 120;
          std::string data;
          for (std::size_t i = 0; i < n; ++i) data += static_cast<char>(rng());
          ASSERT_TRUE(bf.Write(data.data(), n));
          // Growing with zeros comes first, since replace throws when pos is beyond the size; it
          // also models the zeros a file has in a gap.
          if (model.size() < pos + n) model.resize(pos + n, '\0');
          model.replace(pos, n, data);
          pos += n;
        }
        ASSERT_EQ(bf.Position(), pos);
        // The size must count bytes that are still only in the window, so it is compared after
        // every operation and not just after Close.
        ASSERT_EQ(bf.Size(), model.size()) << "window " << window << " seed " << seed << " op " << op;
      }
      ASSERT_TRUE(bf.Close());
      ASSERT_EQ(dir_.Read(name), model) << "window " << window << " seed " << seed;
    }
  }
}

}  // namespace
}  // namespace plim
