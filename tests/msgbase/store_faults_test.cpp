// The file system failing under a store: a message posted into a Squish base or a *.MSG
// area, and a last-read pointer set, while the disk fills up after any number of bytes, a
// file of the base is refused, a lock is held by another process, or every read comes
// back short. Whatever the fault, the store says it failed (never success), every message
// the base held reads as before, no pointer of another caller moves, and once the fault
// is gone the next store works and leaves the base whole.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/shared_file.h"
#include "msgbase/fido_msg_base.h"
#include "msgbase/message_base.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/host_files.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace plim::test {
namespace {

enum class BaseKind { kSquish, kFido };

// What a store under a fault may do: fail (reported), or either fail or succeed (a fault
// the base may read around, as short reads).
enum class Outcome { kFails, kFailsOrStores };

struct Fault {
  const char* name;
  std::function<void(FaultyFileSystem&)> apply;
  Outcome outcome;
};

// The faults met by a store; the full disk is tried at every size separately.
std::vector<Fault> Faults(BaseKind kind) {
  std::vector<Fault> faults;
  if (kind == BaseKind::kSquish) {
    faults.push_back(
        {"the data file refused", [](FaultyFileSystem& fs) { fs.DenyPath(".sqd"); }, Outcome::kFails});
    faults.push_back(
        {"the index refused", [](FaultyFileSystem& fs) { fs.DenyPath(".sqi"); }, Outcome::kFails});
    faults.push_back(
        {"a lock held elsewhere", [](FaultyFileSystem& fs) { fs.HoldLocks(); }, Outcome::kFails});
  } else {
    faults.push_back(
        {"the area directory refused", [](FaultyFileSystem& fs) { fs.DenyPath("/area/"); }, Outcome::kFails});
    // A *.MSG store takes no lock: a new file is made under a name nobody else has.
    faults.push_back(
        {"a lock held elsewhere", [](FaultyFileSystem& fs) { fs.HoldLocks(); }, Outcome::kFailsOrStores});
  }
  faults.push_back({"short reads", [](FaultyFileSystem& fs) { fs.ShortReads(3); }, Outcome::kFailsOrStores});
  return faults;
}

class StoreFaultsTest : public ::testing::TestWithParam<BaseKind> {
 protected:
  StoreFaultsTest() : faulty_files_(faulty_, paths_, clock_), host_files_(HostFileSystem(), paths_, clock_) {
    (void)MakeDirectory(AreaPath());
  }

  std::string AreaPath() const { return dir_.Sub("area"); }

  std::unique_ptr<MessageBase> OpenBase(SharedFiles& files, bool create = false) {
    std::unique_ptr<MessageBase> b;
    if (GetParam() == BaseKind::kSquish) {
      auto s = std::make_unique<SquishBase>(files);
      s->SetMsgPath(JoinPath(AreaPath(), "mail"));
      if (create) {
        EXPECT_EQ(s->CreateMsgBase(0, 0), 0);
      }
      b = std::move(s);
    } else {
      auto f = std::make_unique<FidoMsgBase>(files);
      f->SetMsgPath(AreaPath());
      b = std::move(f);
    }
    (void)b->OpenMsgBase();
    return b;
  }

  static std::uint16_t Store(MessageBase& b, const std::string& subject) {
    b.StartNewMsg();
    b.SetFrom("Ann Sender");
    b.SetTo("All");
    b.SetSubj(subject);
    b.SetDate("07-05-97");
    b.SetTime("14:30");
    b.WriteString("A text of some length, so that the store writes more than its header.\r");
    return b.WriteMsg();
  }

  // Every message as the healthy file system reads it: subject and text.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    auto b = OpenBase(host_files_);
    for (b->SeekFirst(0); b->SeekFound(); b->SeekNext()) {
      b->ReadHeader();
      std::string text;
      b->RewindText();
      while (!b->EndOfText()) text.push_back(b->GetChar());
      out.push_back(b->GetSubj() + "|" + text);
    }
    return out;
  }

  // The base is whole: a Squish base passes the check of its chains and free space.
  void ExpectWhole() {
    if (GetParam() != BaseKind::kSquish) return;
    const Status s = CheckSquishBaseSpace(HostFileSystem(), JoinPath(AreaPath(), "mail"));
    EXPECT_TRUE(s.ok()) << s.ToString();
  }

  // A store under the fault (there from the opening of the base on): it fails when it
  // must, nothing stored is lost, and with the fault gone the next store is kept beside
  // everything before.
  void StoreUnder(const std::function<void(FaultyFileSystem&)>& fault, bool must_fail, bool* failed) {
    const std::vector<std::string> before = Messages();
    std::uint16_t rc = 0;
    {
      fault(faulty_);
      auto b = OpenBase(faulty_files_);
      rc = Store(*b, "under the fault");
      faulty_.Heal();
    }
    *failed = rc != 0;
    if (must_fail) {
      EXPECT_NE(rc, 0) << "the store reports the failure";
    }
    std::vector<std::string> expected = before;
    if (rc == 0) expected.push_back(Messages().back());
    EXPECT_EQ(Messages(), expected) << "every message reads as before";
    if (rc == 0) {
      EXPECT_EQ(Messages().back().substr(0, 15), "under the fault");
    }
    {
      auto b = OpenBase(faulty_files_);
      ASSERT_EQ(Store(*b, "after the fault"), 0);
    }
    expected.push_back(Messages().back());
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(Messages().back().substr(0, 15), "after the fault");
    ExpectWhole();
  }

  TempDir dir_;
  PathMap paths_;
  FakeClock clock_;
  FaultyFileSystem faulty_;
  SharedFiles faulty_files_;
  SharedFiles host_files_;
};

TEST_P(StoreFaultsTest, EachFaultFailsTheStoreAndLosesNothing) {
  {
    auto b = OpenBase(host_files_, /*create=*/true);
    for (const char* s : {"one", "two"}) ASSERT_EQ(Store(*b, s), 0);
  }
  for (const Fault& f : Faults(GetParam())) {
    SCOPED_TRACE(f.name);
    const int faults = faulty_.faults();
    bool failed = false;
    StoreUnder(f.apply, f.outcome == Outcome::kFails, &failed);
    if (f.outcome == Outcome::kFails) {
      EXPECT_GT(faulty_.faults(), faults) << "the fault was met";
    }
  }
}

TEST_P(StoreFaultsTest, ADiskFullAfterAnyNumberOfBytesLosesNothing) {
  {
    auto b = OpenBase(host_files_, /*create=*/true);
    for (const char* s : {"one", "two"}) ASSERT_EQ(Store(*b, s), 0);
  }
  bool failed = true;
  std::uint64_t room = 0;
  for (; failed && room < 4096; room += 5) {
    SCOPED_TRACE("room on the disk: " + std::to_string(room));
    StoreUnder([room](FaultyFileSystem& fs) { fs.FailWritesAfter(room); }, room == 0, &failed);
  }
  EXPECT_FALSE(failed) << "a store that fits is made";
  EXPECT_GT(room, 10u) << "the disk filled up under a store more than once";
}

TEST_P(StoreFaultsTest, ALastReadPointerThatCannotBeWrittenMovesNoOther) {
  {
    auto b = OpenBase(host_files_, /*create=*/true);
    ASSERT_EQ(Store(*b, "one"), 0);
  }
  {
    auto b = OpenBase(host_files_);
    b->SetLastRead(0, 5);
    b->SetLastRead(3, 7);
  }
  const Fault full{"the disk full", [](FaultyFileSystem& fs) { fs.FailWritesAfter(0); }, Outcome::kFails};
  const Fault refused{
      "the pointer file refused",
      [](FaultyFileSystem& fs) { fs.DenyPath(GetParam() == BaseKind::kSquish ? ".sql" : "lastread"); },
      Outcome::kFails};
  for (const Fault& f : {full, refused}) {
    SCOPED_TRACE(f.name);
    {
      f.apply(faulty_);
      auto b = OpenBase(faulty_files_);
      b->SetLastRead(3, 9);   // inside the file: takes no new space
      b->SetLastRead(40, 2);  // past its end
      faulty_.Heal();
    }
    auto b = OpenBase(host_files_);
    EXPECT_EQ(b->GetLastRead(0), 5u);
    const std::uint32_t third = b->GetLastRead(3);
    EXPECT_TRUE(third == 7u || third == 9u) << third;
    EXPECT_TRUE(b->GetLastRead(40) == 0u || b->GetLastRead(40) == 2u);
    b->SetLastRead(3, 7);
  }
  EXPECT_EQ(Messages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Bases, StoreFaultsTest, ::testing::Values(BaseKind::kSquish, BaseKind::kFido),
                         [](const auto& info) { return info.param == BaseKind::kSquish ? "Squish" : "Msg"; });

}  // namespace
}  // namespace plim::test
