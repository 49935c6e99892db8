// What the packing benchmarks share: timing a step, and filling a base with the same
// benchmark messages (a dozen 70-character lines each, one in ten to the caller John Doe).
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "msgbase/message_base.h"

namespace plim::bench {

// The best of `runs` timings of f: the machine is shared and noisy. `before` runs ahead of
// each timing, outside it (the door's own preparation, such as emptying the work directory).
inline double Seconds(const std::function<void()>& f, int runs = 3, const std::function<void()>& before = {}) {
  double best = 0;
  for (int r = 0; r < runs; ++r) {
    if (before) before();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (r == 0 || s < best) best = s;
  }
  return best;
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
