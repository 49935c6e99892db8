// The record of replies already posted (plimseen.dat): per caller, kept across uploads and
// across nodes sharing the start directory, pruned to the caller's last uploads, and read
// as far as it is whole when damaged; a record that cannot be kept is logged and leaves
// the import without duplicate detection.
#include "packets/seen_replies.h"

#include <gtest/gtest.h>

#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// Each Open builds a new SeenReplies on the same path, so what a later object finds has come
// through the file. Clock and log belong to the fixture, so a test can age the records between two
// opens.
class SeenRepliesTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.Sub(kSeenRepliesFileName); }
  SeenReplies Open(const std::string& caller = "Joe User") {
    return SeenReplies(HostFileSystem(), Path(), caller, clock, log);
  }
  test::TempDir dir;
  FakeClock clock{1766440000};
  RecordingLogSink log;
};

TEST_F(SeenRepliesTest, DigestsAreKeptPerCallerAcrossUploads) {
  {
    SeenReplies s = Open();
    EXPECT_FALSE(s.Contains(11));
    s.Add(11);
    s.Add(12);
    EXPECT_TRUE(s.Contains(11));
  }
  clock.AdvanceSeconds(60);
  EXPECT_TRUE(Open().Contains(12));
  EXPECT_TRUE(Open(" JOE USER ").Contains(11)) << "the name in any case";
  EXPECT_FALSE(Open("Ann Other").Contains(11));
  auto size = FileSize(Path());
  ASSERT_TRUE(size.ok());
  // 8 bytes plus 16 for each of the two digests is 40; the later opens and lookups wrote no record
  // of their own.
  EXPECT_EQ(*size, 8u + 2 * 16u);
}

TEST_F(SeenRepliesTest, OnlyTheLastUploadsOfAMonthAreKept) {
  // The two callers share one file and take turns. Were the limit counted over both, upload 3
  // would be gone as well as 1 and 2.
  for (std::uint64_t upload = 1; upload <= SeenReplies::kKeptUploads + 2; ++upload) {
    SeenReplies s = Open();
    s.Add(upload);
    SeenReplies other = Open("Ann Other");
    other.Add(1000 + upload);
    clock.AdvanceSeconds(3600);
  }
  SeenReplies s = Open();
  EXPECT_FALSE(s.Contains(1));
  EXPECT_FALSE(s.Contains(2));
  for (std::uint64_t upload = 3; upload <= SeenReplies::kKeptUploads + 2; ++upload)
    EXPECT_TRUE(s.Contains(upload));
  EXPECT_TRUE(Open("Ann Other").Contains(1000 + SeenReplies::kKeptUploads + 2));
  // The newest digest is already an hour old here, as the loop advances the clock after adding it,
  // so this puts it past the limit by that hour.
  clock.AdvanceSeconds(std::int64_t{SeenReplies::kKeptDays} * 24 * 3600);
  EXPECT_FALSE(Open().Contains(SeenReplies::kKeptUploads + 2)) << "older than the kept days";
}

TEST_F(SeenRepliesTest, ADamagedFileIsReadAsFarAsItIsWhole) {
  {
    SeenReplies s = Open();
    s.Add(7);
  }
  Bytes b = *ReadWholeFile(Path());
  b.resize(b.size() + 5, 0xAA);  // a cut record
  ASSERT_TRUE(WriteWholeFile(Path(), b).ok());
  {
    SeenReplies s = Open();
    EXPECT_TRUE(s.Contains(7));
    s.Add(8);
  }
  // Digest 8 must not end up behind the 5 stray bytes, or a reader that stops at the damage would
  // miss it.
  EXPECT_TRUE(Open().Contains(8));
  // 40 bytes is also the size of a whole file with two digests, so the damage has to be told from
  // the content.
  ASSERT_TRUE(WriteWholeFile(Path(), Bytes(40, 'x')).ok());
  EXPECT_FALSE(Open().Contains(7));
  bool logged = false;
  for (const auto& l : log.lines)
    logged = logged || l.find("is damaged; it starts anew") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(SeenRepliesTest, ARecordThatCannotBeKeptIsLoggedOnce) {
  SeenReplies s(HostFileSystem(), dir.Sub("no/such/dir/plimseen.dat"), "Joe User", clock, log);
  s.Add(1);
  s.Add(2);
  EXPECT_TRUE(s.Contains(2)) << "this upload still knows its own replies";
  int lines = 0;
  for (const auto& l : log.lines)
    lines += l.find("Replies already posted cannot be recorded") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST(ReplyDigestTest, FieldsAreKeptApart) {
  // Both sides run together to abc, so the digest must take in where a field ends.
  EXPECT_NE(ReplyDigest().Field("ab").Field("c").value(), ReplyDigest().Field("a").Field("bc").value());
  EXPECT_EQ(ReplyDigest().Field("x").Number(3).value(), ReplyDigest().Field("x").Number(3).value());
  EXPECT_NE(ReplyDigest().Number(1).value(), ReplyDigest().Number(2).value());
}

}  // namespace
}  // namespace plim
