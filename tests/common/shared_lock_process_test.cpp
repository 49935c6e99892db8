// LockRange between two real processes: a child holds byte 0 of a file through its own
// open; the parent's LockRange waits (its clock's sleeps are where the test lets the
// child go) and then gets the lock, or gives up after its retries.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "common/shared_file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// A child process that locks byte 0 of `path`, says so, and unlocks when told.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    if (::pipe(to_child_) != 0 || ::pipe(to_parent_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      auto f = HostFileSystem().Open(path, OpenMode::kReadWrite);
      char c = (f.ok() && f->TryLock(0, 1).ok()) ? 'L' : 'E';
      (void)!::write(to_parent_[1], &c, 1);
      (void)!::read(to_child_[0], &c, 1);  // wait for "release"
      if (f.ok()) (void)f->Unlock(0, 1);
      c = 'U';
      (void)!::write(to_parent_[1], &c, 1);
      (void)!::read(to_child_[0], &c, 1);  // wait for "exit"
      ::_exit(0);
    }
    char c = 0;
    if (pid_ > 0 && ::read(to_parent_[0], &c, 1) == 1) locked_ = c == 'L';
  }
  ~LockHolder() {
    if (pid_ > 0) {
      Release();
      char c = 'x';
      (void)!::write(to_child_[1], &c, 1);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    for (int fd : {to_child_[0], to_child_[1], to_parent_[0], to_parent_[1]})
      if (fd >= 0) ::close(fd);
  }
  bool locked() const { return locked_; }
  // Tells the child to unlock and waits until it has.
  void Release() {
    if (released_) return;
    released_ = true;
    char c = 'r';
    (void)!::write(to_child_[1], &c, 1);
    (void)!::read(to_parent_[0], &c, 1);
  }

 private:
  int to_child_[2] = {-1, -1};
  int to_parent_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
  bool released_ = false;
};

// A clock whose sleeps run a hook: the n-th sleep can release the other process.
class HookClock : public FakeClock {
 public:
  void SleepMs(int ms) override {
    FakeClock::SleepMs(ms);
    ++sleeps;
    if (on_sleep) on_sleep(sleeps);
  }
  int sleeps = 0;
  std::function<void(int)> on_sleep;
};

TEST(SharedLockProcessTest, WaitsForAnotherProcessAndGetsTheLock) {
  test::TempDir dir;
  dir.Write("muffin.sqd", "data");
  LockHolder holder(dir.Sub("muffin.sqd"));
  ASSERT_TRUE(holder.locked());

  PathMap paths;
  HookClock clock;
  clock.on_sleep = [&](int n) {
    if (n == 3) holder.Release();
  };
  SharedFiles files(HostFileSystem(), paths, clock);
  File f;
  ASSERT_TRUE(files.OpenWithRetry(dir.Sub("muffin.sqd"), OpenMode::kReadWrite, &f));
  EXPECT_EQ(files.LockRange(f, 0, 1), 0);
  EXPECT_EQ(clock.sleeps, 3);  // refused three times, then granted
  EXPECT_EQ(files.UnlockRange(f, 0, 1), 0);
}

TEST(SharedLockProcessTest, GivesUpAfterTheRetries) {
  test::TempDir dir;
  dir.Write("muffin.sqd", "data");
  LockHolder holder(dir.Sub("muffin.sqd"));
  ASSERT_TRUE(holder.locked());

  PathMap paths;
  HookClock clock;
  SharedFiles files(HostFileSystem(), paths, clock);
  File f;
  ASSERT_TRUE(files.OpenWithRetry(dir.Sub("muffin.sqd"), OpenMode::kReadWrite, &f));
  EXPECT_EQ(files.LockRange(f, 0, 1), 33);
  EXPECT_EQ(clock.sleeps, 149);
  EXPECT_EQ(files.LastFileError(), 33);
  holder.Release();
  EXPECT_EQ(files.LockRange(f, 0, 1), 0);
}

}  // namespace
}  // namespace plim
