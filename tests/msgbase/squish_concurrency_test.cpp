// Several processes storing into (and deleting from) one Squish base at the same time, and
// a writer that adds its index record after releasing the lock: nothing may be lost.
#include <gtest/gtest.h>

#include <map>

#include "msgbase/squish_format.h"
#include "msgbase/squish_test_fixture.h"
#include "platform/host_files.h"
#include "support/msgbase_fork.h"

namespace plim {
namespace {

using test::SquishFixture;
using SquishConcurrencyTest = SquishFixture;

constexpr int kProcesses = 4;
constexpr int kPerProcess = 250;

// Every child stores kPerProcess messages with subject "p<proc>-<i>"; when `delete_every`
// is set it deletes each delete_every-th message it stored right after storing it.
int StoreFromChild(const std::string& base, int proc, int delete_every) {
  PathMap paths;
  auto clock = MakeSystemClock();
  SharedFiles files(HostFileSystem(), paths, *clock);
  SquishBase b(files);
  b.SetMsgPath(base);
  if (b.OpenMsgBase() != 0) return 10;
  for (int i = 0; i < kPerProcess; ++i) {
    b.StartNewMsg();
    b.SetFrom("proc " + std::to_string(proc));
    b.SetTo("All");
    b.SetSubj("p" + std::to_string(proc) + "-" + std::to_string(i));
    b.SetDate("01-02-24");
    b.SetTime("10:00");
    b.WriteString(std::string(static_cast<std::size_t>(50 + (i * 37) % 700), static_cast<char>('a' + proc)));
    if (b.WriteMsg() != 0) return 11;
    if (delete_every > 0 && i % delete_every == 0) {
      b.ReadHeader();
      if (b.GetSubj() != "p" + std::to_string(proc) + "-" + std::to_string(i)) return 12;
      b.DeleteMsg();
      if (b.LastError() != 0) return 13;
    }
  }
  return 0;
}

std::map<std::string, int> Subjects(SquishBase& b) {
  std::map<std::string, int> seen;
  for (b.SeekFirst(0); b.SeekFound(); b.SeekNext()) {
    b.ReadHeader();
    ++seen[b.GetSubj()];
  }
  return seen;
}

TEST_F(SquishConcurrencyTest, ProcessesStoringAtOnceLoseNothing) {
  Create();
  std::string base = BasePath();
  auto codes = test::RunInChildren(kProcesses, [&](int p) { return StoreFromChild(base, p, 0); });
  EXPECT_EQ(codes, std::vector<int>(kProcesses, 0));
  ExpectConsistent();
  auto b = Open();
  EXPECT_EQ(b->GetMsgCount(), static_cast<std::uint32_t>(kProcesses * kPerProcess));
  auto seen = Subjects(*b);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kProcesses * kPerProcess));
  for (const auto& [subj, n] : seen) EXPECT_EQ(n, 1) << subj;
  EXPECT_EQ(b->GetHighMsgNum(), static_cast<std::uint32_t>(kProcesses * kPerProcess));
}

TEST_F(SquishConcurrencyTest, StoresAndDeletionsAtOnceKeepChainsIntact) {
  Create();
  std::string base = BasePath();
  auto codes = test::RunInChildren(kProcesses, [&](int p) { return StoreFromChild(base, p, 3); });
  EXPECT_EQ(codes, std::vector<int>(kProcesses, 0));
  ExpectConsistent();
  auto b = Open();
  auto seen = Subjects(*b);
  std::size_t expected = 0;
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kPerProcess; ++i) {
      std::string subj = "p" + std::to_string(p) + "-" + std::to_string(i);
      int want = i % 3 == 0 ? 0 : 1;
      EXPECT_EQ(seen.count(subj) ? seen[subj] : 0, want) << subj;
      expected += static_cast<std::size_t>(want);
    }
  }
  EXPECT_EQ(b->GetMsgCount(), expected);
}

TEST_F(SquishConcurrencyTest, LateIndexRecordOfAnotherWriterSurvivesOurStore) {
  auto b = Create();
  ASSERT_EQ(Store(*b, "All", "first", "one"), 0);
  // Another writer appended a frame and updated the header under its lock, and writes its
  // index record only after releasing the lock.
  {
    SquishBase other(files_);
    other.SetMsgPath(BasePath());
    ASSERT_EQ(other.OpenMsgBase(), 0);
    ASSERT_EQ(Store(other, "All", "theirs", "two"), 0);
  }
  Bytes before = Index();
  Bytes theirs(before.begin() + 12, before.begin() + 24);
  Patch(".sqi", 12, Bytes(12, 0));  // not written yet: what the file holds is blank
  ASSERT_EQ(Store(*b, "All", "ours", "three"), 0);
  Bytes idx = Index();
  EXPECT_EQ(Bytes(idx.begin() + 12, idx.begin() + 24), Bytes(12, 0)) << "our store wrote their record";
  Patch(".sqi", 12, theirs);  // now the other writer's record lands
  ExpectConsistent();
  auto r = Open();
  auto seen = Subjects(*r);
  EXPECT_EQ(seen, (std::map<std::string, int>{{"first", 1}, {"theirs", 1}, {"ours", 1}}));
}

}  // namespace
}  // namespace plim
