// Clock: the door's only source of time, so time limits, inactivity and dated output can
// be tested with FakeClock instead of sleeps.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>

namespace plim {

// Local wall-clock date and time, as DOS gives it.
struct WallTime {
  int year = 1980;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int weekday = 0;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual WallTime Now() const = 0;
  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual std::int64_t UnixTime() const = 0;
  // Monotonic milliseconds from an arbitrary start; never goes back, not changed by the
  // wall clock (a session across midnight is charged its real length).
  virtual std::int64_t MonotonicMs() const = 0;
  virtual void SleepMs(int ms) = 0;
};

std::unique_ptr<Clock> MakeSystemClock();

// A clock that moves only when told (or by the sleeps asked of it).
class FakeClock : public Clock {
 public:
  explicit FakeClock(std::int64_t unix_time = 1700000000) : unix_(unix_time) {}
  WallTime Now() const override;
  std::int64_t UnixTime() const override { return unix_ + mono_ms_ / 1000; }
  std::int64_t MonotonicMs() const override { return mono_ms_; }
  void SleepMs(int ms) override { mono_ms_ += ms; }
  void AdvanceMs(std::int64_t ms) { mono_ms_ += ms; }
  void AdvanceSeconds(std::int64_t s) { mono_ms_ += s * 1000; }
  void SetUnixTime(std::int64_t t) { unix_ = t - mono_ms_ / 1000; }

 private:
  std::int64_t unix_;
  std::int64_t mono_ms_ = 0;
};

// Local broken-down time of a Unix time.
WallTime LocalWallTime(std::int64_t unix_time);

}  // namespace plim
