/*
 * Supplies calendar time and elapsed time from the system, or from FakeClock's counter. Both
 * clocks build their date through LocalWallTime and then add the hundredths, which whole seconds
 * cannot give.
 */
#include "platform/clock.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace plim {

WallTime LocalWallTime(std::int64_t unix_time) {
  time_t t = static_cast<time_t>(unix_time);
  struct tm tm {};
  localtime_r(&t, &tm);
  WallTime w;
  // struct tm counts years from 1900 and months from 0.
  w.year = tm.tm_year + 1900;
  w.month = tm.tm_mon + 1;
  w.day = tm.tm_mday;
  w.weekday = tm.tm_wday;
  w.hour = tm.tm_hour;
  w.minute = tm.tm_min;
  w.second = tm.tm_sec;
  return w;
}

WallTime FakeClock::Now() const {
  WallTime w = LocalWallTime(UnixTime());
  // The part of a second UnixTime drops: 1234 ms gives one second there and 23 hundredths here.
  w.hundredths = static_cast<int>((mono_ms_ % 1000) / 10);
  return w;
}

namespace {

class SystemClock : public Clock {
 public:
  WallTime Now() const override {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    WallTime w = LocalWallTime(ts.tv_sec);
    w.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
    return w;
  }
  std::int64_t UnixTime() const override { return static_cast<std::int64_t>(::time(nullptr)); }
  std::int64_t MonotonicMs() const override {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying, so the product is computed in 64 bits.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

std::unique_ptr<Clock> MakeSystemClock() {
  return std::make_unique<SystemClock>();
}

}  // namespace plim
