// The Squish write lock: byte 0 of the .sqd, held only while storing, spanning several
// updates when taken explicitly, and not lost when another descriptor of the file closes.
#include <gtest/gtest.h>

#include "msgbase/squish_test_fixture.h"
#include "platform/host_files.h"

namespace plim {
namespace {

using test::SquishFixture;
using SquishLockTest = SquishFixture;

bool LockedElsewhere(const std::string& sqd) {
  auto f = HostFileSystem().Open(sqd, OpenMode::kReadWrite);
  if (!f.ok()) return false;
  Status s = f->TryLock(0, 1);
  if (s.ok()) (void)f->Unlock(0, 1);
  return !s.ok();
}

TEST_F(SquishLockTest, HeldOnlyForTheStore) {
  auto b = Create();
  ASSERT_EQ(Store(*b, "All", "s", "t"), 0);
  EXPECT_FALSE(LockedElsewhere(BasePath() + ".sqd"));
}

TEST_F(SquishLockTest, ExplicitLockSpansStoresAndSurvivesOtherDescriptorsClosing) {
  auto b = Create();
  ASSERT_TRUE(b->LockMsgBase());
  EXPECT_TRUE(LockedElsewhere(BasePath() + ".sqd"));
  ASSERT_EQ(Store(*b, "All", "one", "t"), 0);
  (void)ReadWholeFile(BasePath() + ".sqd");  // opens and closes another descriptor
  EXPECT_EQ(b->GetMsgCount(), 1u);           // each store is counted on disk at once
  ASSERT_EQ(Store(*b, "All", "two", "t"), 0);
  EXPECT_TRUE(LockedElsewhere(BasePath() + ".sqd"));
  EXPECT_TRUE(b->UnlockMsgBase());
  EXPECT_FALSE(b->UnlockMsgBase());
  EXPECT_FALSE(LockedElsewhere(BasePath() + ".sqd"));
  EXPECT_EQ(b->GetMsgCount(), 2u);
  ExpectConsistent();
}

TEST_F(SquishLockTest, CloseWhileLockedWritesBack) {
  auto b = Create();
  ASSERT_TRUE(b->LockMsgBase());
  ASSERT_EQ(Store(*b, "All", "one", "t"), 0);
  b->CloseMsgBase();
  EXPECT_FALSE(LockedElsewhere(BasePath() + ".sqd"));
  ExpectConsistent();
  EXPECT_EQ(Open()->GetMsgCount(), 1u);
}

}  // namespace
}  // namespace plim
