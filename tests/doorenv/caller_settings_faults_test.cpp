// plimuser.dat, every caller's settings in one file, written while the file system fails:
// the disk full before or inside the record, the file refused, its lock held by another
// node, reads coming back short. A failed save says so; no other caller's record is lost
// or moved; and once the fault is gone the caller's record is saved and found again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/shared_file.h"
#include "doorenv/caller_settings.h"
#include "platform/clock.h"
#include "platform/host_files.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace plim::test {
namespace {

struct Fault {
  const char* name;
  std::function<void(FaultyFileSystem&)> apply;
  bool save_fails;  // false: the save may go through
};

class CallerSettingsFaultsTest : public ::testing::Test {
 protected:
  CallerSettingsFaultsTest()
      : faulty_files_(faulty_, paths_, clock_),
        host_files_(HostFileSystem(), paths_, clock_),
        path_(CallerSettingsPath(dir_.path())) {}

  static UserSettings Caller(const std::string& name, std::uint8_t archiver) {
    UserSettings s = SessionCallerSettings(name, name, 10);
    s.archiver = archiver;
    return s;
  }

  // The record of `name` as a later session finds it (nothing when it is not there).
  std::optional<UserSettings> Find(const std::string& name) {
    UserSettings s = Caller(name, 0);
    const Bytes before = *ReadWholeFile(path_);
    if (!LoadCallerSettings(host_files_, path_, 1, s).ok()) return std::nullopt;
    const Bytes after = *ReadWholeFile(path_);
    if (after.size() != before.size()) {  // appended: it was not there
      EXPECT_TRUE(WriteWholeFile(path_, before).ok());
      return std::nullopt;
    }
    return s;
  }

  TempDir dir_;
  PathMap paths_;
  FakeClock clock_;
  FaultyFileSystem faulty_;
  SharedFiles faulty_files_;
  SharedFiles host_files_;
  std::string path_;
};

TEST_F(CallerSettingsFaultsTest, AFailedSaveLosesNoRecordAndTheNextSaveIsFound) {
  const Fault faults[] = {
      {"the disk full", [](FaultyFileSystem& fs) { fs.FailWritesAfter(0); }, true},
      {"the disk full inside the record",
       [](FaultyFileSystem& fs) { fs.FailWritesAfter(kUserSettingsSize / 2); }, true},
      {"the file refused", [](FaultyFileSystem& fs) { fs.DenyPath("plimuser"); }, true},
      // Saved anyway once the lock's retries are spent: the settings are not lost for it.
      {"its lock held by another node", [](FaultyFileSystem& fs) { fs.HoldLocks(); }, false},
      {"short reads", [](FaultyFileSystem& fs) { fs.ShortReads(5); }, false},
  };
  for (const char* name : {"Ann", "Bob", "Cid"}) {
    UserSettings s = Caller(name, 2);
    ASSERT_TRUE(LoadCallerSettings(host_files_, path_, 1, s).ok());
    ASSERT_TRUE(SaveCallerSettings(host_files_, path_, s).ok());
  }
  int n = 0;
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    // A caller already in the file (rewritten in place) and a new one (appended).
    const std::string new_caller = "New caller " + std::to_string(++n);
    for (const UserSettings& changed : {Caller("Bob", 4), Caller(new_caller, 3)}) {
      SCOPED_TRACE(changed.name);
      const int faults_before = faulty_.faults();
      f.apply(faulty_);
      const Status saved = SaveCallerSettings(faulty_files_, path_, changed);
      faulty_.Heal();
      if (f.save_fails && changed.name == new_caller) {
        EXPECT_FALSE(saved.ok()) << "the failure is reported";
      }
      if (changed.name == new_caller) {
        EXPECT_GT(faulty_.faults(), faults_before) << "the fault was met";
      }
      for (const char* name : {"Ann", "Cid"}) {
        std::optional<UserSettings> other = Find(name);
        ASSERT_TRUE(other.has_value()) << name;
        EXPECT_EQ(other->archiver, 2) << name << " keeps the record as it was";
      }
      ASSERT_TRUE(SaveCallerSettings(host_files_, path_, changed).ok());
      std::optional<UserSettings> found = Find(changed.name);
      ASSERT_TRUE(found.has_value()) << "saved once the fault is gone";
      EXPECT_EQ(found->archiver, changed.archiver);
    }
    ASSERT_TRUE(SaveCallerSettings(host_files_, path_, Caller("Bob", 2)).ok());
  }
}

}  // namespace
}  // namespace plim::test
