/*
 * Checks how time moves in the fake and system clocks, and how Status turns an errno into a kind
 * and a DOS code. The fake clock is stepped through one running sequence, so an expected time
 * depends on the steps before it. The system clock is held only to loose bounds, since its values
 * differ from run to run.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/status.h"

namespace plim {
namespace {

TEST(FakeClockTest, MovesOnlyWhenTold) {
  FakeClock c(1000);
  EXPECT_EQ(c.UnixTime(), 1000);
  EXPECT_EQ(c.MonotonicMs(), 0);
  c.SleepMs(1500);
  EXPECT_EQ(c.MonotonicMs(), 1500);
  EXPECT_EQ(c.UnixTime(), 1001);
  c.AdvanceSeconds(59);
  EXPECT_EQ(c.UnixTime(), 1060);
  c.SetUnixTime(5000);
  EXPECT_EQ(c.UnixTime(), 5000);
  EXPECT_EQ(c.MonotonicMs(), 60500);  // setting the wall clock does not move ticks
  // The half second left from the 1500 ms sleep outlives the 59 s advance and the new wall time:
  // 50 hundredths.
  EXPECT_EQ(c.Now().hundredths, 50);
}

TEST(ClockTest, WallTimeFields) {
  WallTime w = LocalWallTime(951782400 + 12 * 3600);  // noon UTC, 29 Feb 2000
  EXPECT_EQ(w.year, 2000);
  EXPECT_GE(w.month, 2);
  // Zones twelve hours or more ahead of UTC are already in March.
  EXPECT_LE(w.month, 3);
  EXPECT_GE(w.weekday, 0);
  EXPECT_LE(w.weekday, 6);
  auto sys = MakeSystemClock();
  std::int64_t a = sys->MonotonicMs();
  sys->SleepMs(1);
  EXPECT_GE(sys->MonotonicMs(), a);
  EXPECT_GT(sys->UnixTime(), 1600000000);
}

TEST(StatusTest, ErrnoKindsAndDosCodes) {
  struct Case {
    int err;
    ErrorKind kind;
    int dos;
  } cases[] = {
      {ENOENT, ErrorKind::kNotFound, 2},     {ENOTDIR, ErrorKind::kNotFound, 3},
      {EACCES, ErrorKind::kAccessDenied, 5}, {EAGAIN, ErrorKind::kAccessDenied, 5},
      {EEXIST, ErrorKind::kExists, 80},      {ENOSPC, ErrorKind::kNoSpace, 101},
      {EISDIR, ErrorKind::kInvalid, 5},      {EIO, ErrorKind::kIo, 100},
  };
  // ENOENT and ENOTDIR share a kind but give 2 and 3, so the DOS code cannot come from the kind
  // alone.
  for (const auto& c : cases) {
    Status s = Status::FromErrno(c.err, "f");
    EXPECT_EQ(s.kind(), c.kind) << c.err;
    EXPECT_EQ(s.DosCode(), c.dos) << c.err;
    EXPECT_EQ(s.sys_errno(), c.err);
    EXPECT_FALSE(s.ok());
  }
  EXPECT_TRUE(Status::FromErrno(0, "x").ok());
  EXPECT_EQ(Status::Ok().DosCode(), 0);
  EXPECT_EQ(Status::Locked("x").DosCode(), 33);
  Result<int> r = Status::NotFound("gone");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.status().message(), "gone");
  Result<int> v = 5;
  EXPECT_EQ(*v, 5);
}

}  // namespace
}  // namespace plim
