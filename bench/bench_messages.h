// What the packing benchmarks share: timing a step, and filling a base with the same
// benchmark messages (a dozen 70-character lines each, one in ten to the caller John Doe).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "msgbase/message_base.h"
#include "packets/packet_writer.h"

namespace plim::bench {

// The best of `runs` timings of f: the machine is shared and noisy. `before` runs ahead of
// each timing, outside it (the door's own preparation, such as emptying the work directory).
inline double Seconds(const std::function<void()>& f, int runs = 3,
                      const std::function<void()>& before = {}) {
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
    for (int l = 0; l < 12; ++l)
      base.WriteLine("A line of benchmark text that is about seventy characters long, more or less.");
    base.WriteMsg();
  }
}

// Reads every message of the open area as a packer would: header, then the whole text,
// by lines (78 wide) or byte by byte. The number of bytes read.
inline std::size_t ReadAllMessages(MessageBase& base, bool by_lines) {
  std::size_t bytes = 0;
  base.SeekFirst(1);
  while (base.SeekFound()) {
    base.ReadHeader();
    bytes += base.GetTo().size() + base.GetFrom().size() + base.GetSubj().size();
    base.RewindText();
    if (by_lines) {
      while (!base.EndOfText()) bytes += base.GetString(78).size();
    } else {
      for (;;) {
        base.GetChar();
        if (base.EndOfText()) break;
        ++bytes;
      }
    }
    base.SeekNext();
  }
  return bytes;
}

// Fills `writer` with every message of the open area as one packet area: no scan, no frame.
inline void WriteAllMessages(PacketWriter& writer, MessageBase& base, const PacketArea& area) {
  (void)writer.Begin();
  (void)writer.BeginArea(area);
  base.SeekFirst(1);
  while (base.SeekFound()) {
    base.ReadHeader();
    (void)writer.AddMessage(base);
    base.SeekNext();
  }
  (void)writer.EndArea();
  (void)writer.Finish();
}

}  // namespace plim::bench
