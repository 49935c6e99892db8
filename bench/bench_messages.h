// What the packing benchmarks share: timing a step, and filling a base with the same
// benchmark messages (a dozen 70-character lines each, one in ten to the caller John Doe).
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "msgbase/message_base.h"

namespace plim::bench {

inline double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Stores the messages numbered first .. last-1.
inline void FillBenchMessages(MessageBase& base, int first, int last) {
  for (int i = first; i < last; ++i) {
    base.StartNewMsg();
    base.SetLocal(true);
    base.SetFrom("Sysop Sam");
    base.SetTo(i % 10 == 0 ? "John Doe" : "All");
    base.SetSubj("Benchmark message " + std::to_string(i));
    base.SetDate("12-24-26");
    base.SetTime("21:30");
    for (int l = 0; l < 12; ++l) base.WriteLine("A line of benchmark text that is about seventy characters long, more or less.");
    base.WriteMsg();
  }
}

}  // namespace plim::bench
