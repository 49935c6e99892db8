// Benchmark of the Squish base: builds a base of 50,000 messages of about 1 KB in a
// temporary directory, then measures reading every message (header fields and the text
// through GetString) against reading the same files' bytes with one plain read loop
// (target: within 4x), and storing 10,000 more messages. Reports messages per second, the
// ratio, and peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "common/shared_file.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times a message base end to end: main builds it through StoreOne, then alternates RawRead and
// ReadAll over the finished files, and lastly stores more messages into it. The bases share one
// SharedFiles object, but each phase opens its own SquishBase in its own scope, so a phase starts
// with the previous one closed. The extra stores come after the reads, so both readers see the
// same unchanged files. The process exit code reflects correctness only, not speed.
double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Appends whole lines until the text reaches 1000 bytes, so the result slightly overshoots. For n
// = 0 the first ten lines are 72 bytes and later ones 73: 13 lines give 939, the 14th gives 1012.
std::string MessageText(int n) {
  std::string text;
  int line = 0;
  while (text.size() < 1000) {
    text += "Line " + std::to_string(line++) + " of message " + std::to_string(n) +
            ": the quick brown fox jumps over the lazy dog again.\r";
  }
  return text;
}

// StartNewMsg comes first and WriteMsg last, with the fields and text set between them. WriteMsg's
// zero for success becomes true here. Numbers divisible by 7 (0, 7, 14) go to "Joe User", the
// others to "All".
bool StoreOne(plim::SquishBase& b, int n) {
  b.StartNewMsg();
  b.SetFrom("Bench Writer");
  b.SetTo(n % 7 ? "All" : "Joe User");
  b.SetSubj("Benchmark message " + std::to_string(n));
  b.SetDate("07-05-97");
  b.SetTime("14:30");
  b.SetLocal(true);
  b.WriteString(MessageText(n));
  return b.WriteMsg() == 0;
}

// Reads the files' bytes with one read loop; returns the byte count.
std::uint64_t RawRead(const std::string& path) {
  auto f = plim::HostFileSystem().Open(path, plim::OpenMode::kRead);
  if (!f.ok()) return 0;
  std::vector<std::uint8_t> buf(64 * 1024);
  std::uint64_t total = 0;
  std::uint64_t sum = 0;
  for (;;) {
    // The running total doubles as the file offset, so it must advance by what was actually read.
    // A read error ends the loop like end of file, leaving a partial count.
    auto got = f->ReadAt(total, buf.data(), buf.size());
    if (!got.ok() || *got == 0) break;
    sum += buf[0];
    total += *got;
  }
  return total + (sum & 0);
}

struct ReadResult {
  int messages = 0;
  std::uint64_t text_bytes = 0;
};

// Opening the base is part of the measured work. If it fails, the zero counts come back and main's
// final message check fails. The byte total includes the header fields as well as the text.
ReadResult ReadAll(plim::SharedFiles& files, const std::string& base) {
  ReadResult r;
  plim::SquishBase b(files);
  b.SetMsgPath(base);
  if (b.OpenMsgBase() != 0) return r;
  for (b.SeekFirst(0); b.SeekFound(); b.SeekNext()) {
    b.ReadHeader();
    r.text_bytes +=
        b.GetTo().size() + b.GetFrom().size() + b.GetSubj().size() + b.GetDate().size() + b.GetTime().size();
    b.RewindText();
    while (!b.EndOfText()) r.text_bytes += b.GetString(79).size();
    ++r.messages;
  }
  return r;
}

// This is a high-water mark for the whole process, so it never falls; the figure after reading
// includes the build's peak.
long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main() {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("plim-bench-squish-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  const std::string base = (dir / "bench").string();
  plim::PathMap paths;
  auto clock = plim::MakeSystemClock();
  plim::SharedFiles files(plim::HostFileSystem(), paths, *clock);

  constexpr int kBuild = 50000;
  constexpr int kStore = 10000;
  auto t0 = Clock::now();
  {
    plim::SquishBase b(files);
    b.SetMsgPath(base);
    if (b.CreateMsgBase(0, 0) != 0 || b.OpenMsgBase() != 0) {
      std::fprintf(stderr, "cannot create the base in %s\n", dir.c_str());
      return 1;
    }
    for (int i = 0; i < kBuild; ++i) {
      if (!StoreOne(b, i)) {
        std::fprintf(stderr, "store %d failed\n", i);
        return 1;
      }
    }
  }
  // Taken after the block closes, so the base's destructor counts towards the build time.
  double build_s = Seconds(t0);
  long rss_after_build = PeakRssKb();

  const std::string sqd = plim::SquishDataPath(base);
  const std::string sqi = plim::SquishIndexPath(base);
  // The two reads take turns, so a busy moment of the machine falls on both alike.
  double raw_best = 1e9, read_best = 1e9;
  std::uint64_t raw_bytes = 0;
  ReadResult rr;
  for (int rep = 0; rep < 7; ++rep) {
    auto t = Clock::now();
    raw_bytes = RawRead(sqd) + RawRead(sqi);
    // Keeping the fastest of seven rounds drops slow outliers; the huge starting value guarantees
    // that the first round replaces it.
    raw_best = std::min(raw_best, Seconds(t));
    t = Clock::now();
    rr = ReadAll(files, base);
    read_best = std::min(read_best, Seconds(t));
  }
  long rss_after_read = PeakRssKb();

  auto t1 = Clock::now();
  {
    plim::SquishBase b(files);
    b.SetMsgPath(base);
    if (b.OpenMsgBase() != 0) return 1;
    for (int i = 0; i < kStore; ++i) {
      // Numbering continues from 50,000, so subjects and texts differ from those already stored.
      if (!StoreOne(b, kBuild + i)) {
        std::fprintf(stderr, "store %d failed\n", kBuild + i);
        return 1;
      }
    }
  }
  double store_s = Seconds(t1);
  plim::Status check = plim::CheckSquishBase(plim::HostFileSystem(), base);

  std::printf("squish base: %d messages, %.1f MB data file (built in %.2f s, %.0f msg/s)\n", kBuild,
              static_cast<double>(raw_bytes) / 1e6, build_s, kBuild / build_s);
  std::printf("raw sequential read of .sqd+.sqi: %.4f s (%.0f MB/s)\n", raw_best,
              static_cast<double>(raw_bytes) / 1e6 / raw_best);
  std::printf("read every message (header + GetString text): %d messages in %.4f s = %.0f msg/s\n",
              rr.messages, read_best, rr.messages / read_best);
  std::printf("ratio read / raw read: %.2fx (target: within 4x)\n", read_best / raw_best);
  std::printf("store %d messages into the 50,000-message base: %.3f s = %.0f msg/s\n", kStore, store_s,
              kStore / store_s);
  std::printf("peak memory: %ld KB after building, %ld KB after reading (ru_maxrss)\n", rss_after_build,
              rss_after_read);
  std::printf("base consistency after the stores: %s\n", check.ok() ? "ok" : check.ToString().c_str());
  std::filesystem::remove_all(dir);
  // Succeeds only if the base is consistent and the last read round saw all 50,000 messages;
  // missing the ratio target does not fail the run.
  return check.ok() && rr.messages == kBuild ? 0 : 1;
}
