// The door's memory on a big download: a Squish area of 50,000 new messages, all of them
// downloaded in one session through the real door and rz, in packets of the highest limit
// the prompt takes (9,999 messages), in QWK and in BlueWave. Prints the door process's
// peak resident memory (VmHWM; the archiver is a process of its own) against the target:
// under 16 MB, bounded by the index, not by the base.
//
//   plim-bench-download_memory [--plim=PATH] [--messages=N] [--keep]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_door_line.h"
#include "common/shared_file.h"
#include "msgbase/squish_base.h"
#include "platform/host_files.h"

namespace {

using plim::JoinPath;

constexpr int kLimit = 9999;
constexpr long kTargetKb = 16 * 1024;
constexpr const char kCaller[] = "John Doe";

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string plim = JoinPath(plim::bench::ProgramDirectory(), "plim");
  int messages = 50000;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (auto v = plim::bench::OptionValue(a, "plim")) {
      plim = *v;
    } else if (auto v = plim::bench::OptionValue(a, "messages")) {
      messages = std::atoi(v->c_str());
    } else if (a == "--keep") {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: %s [--plim=PATH] [--messages=N] [--keep]\n", argv[0]);
      return 2;
    }
  }
  const std::string root = plim::bench::NewRunDirectory("plim-bench-memory");
  if (root.empty()) return 1;
  auto clock = plim::MakeSystemClock();
  std::string description =
      "layout dos\nsysop Sam Sysop\nsystem Bench BBS\npacket BENCH\nclass Normal 10\n"
      "lastuser 1\n  name John Doe\n  level 10\n  slot 1\n  minutes 60\n"
      "area Big\n  access Normal\n  attr public\n";
  for (int left = messages; left > 0; left -= 10000)  // a description line makes at most 10,000
    description += "  messages " + std::to_string(std::min(left, 10000)) + " public\n";
  auto built = plim::BuildFixtureBbsFromText(description, JoinPath(root, "bbs"), *clock);
  if (!built.ok()) {
    std::fprintf(stderr, "fixture: %s\n", built.status().ToString().c_str());
    return 1;
  }
  plim::UserSettings me = plim::SessionCallerSettings(kCaller, kCaller, 10);
  me.SetTagged(1, true);
  const std::string drop = JoinPath(root, "node/DOOR.SYS");
  const std::string caller_dir = JoinPath(root, "node/caller");
  if (!plim::MakeDirectories(caller_dir).ok() || !plim::bench::WriteDoorSys(drop, kCaller, 1)) return 1;

  std::printf("D of all %d new messages of a Squish area, packets of %d: the door's peak memory\n", messages,
              kLimit);
  bool ok = true;
  for (bool qwk : {true, false}) {
    const std::string start = JoinPath(root, qwk ? "door-qwk" : "door-bluewave");
    if (!plim::bench::WriteDoorStart(*built, start, 1, {me}, qwk ? "" : "qwktype=TRUE\n", *clock)) return 1;
    // Every message is new for each format: the first download moved the pointer.
    (void)plim::WriteWholeFile(JoinPath(built->output_dir, "MAX/Msg/big.sql"), {});
    const int downloads = (messages + kLimit - 1) / kLimit;
    plim::bench::DoorTimes t =
        plim::bench::RunDownloadSession(plim, start, drop, caller_dir, kLimit, downloads);
    if (!t.failure.empty()) {
      std::printf("  %-9s session failed: %s (screen in %s/screen.txt)\n", qwk ? "QWK" : "BlueWave",
                  t.failure.c_str(), caller_dir.c_str());
      ok = false;
      continue;
    }
    // The caller's pointer shows that every message went out.
    plim::PathMap paths;
    plim::SharedFiles files(plim::HostFileSystem(), paths, *clock);
    plim::SquishBase base(files);
    base.SetMsgPath(JoinPath(built->output_dir, "MAX/Msg/big"));
    const std::uint32_t last_read = base.OpenMsgBase() == 0 ? base.GetLastRead(1) : 0;
    std::printf("  %-9s peak RSS %6ld KB (%.1f MB; target: under 16 MB)   %d packets, last read %u\n",
                qwk ? "QWK" : "BlueWave", t.peak_rss_kb, t.peak_rss_kb / 1024.0, downloads, last_read);
    ok = ok && last_read == static_cast<std::uint32_t>(messages);
    ok = ok && t.peak_rss_kb > 0 && t.peak_rss_kb < kTargetKb;
  }
  if (ok && !keep)
    (void)plim::RemoveTree(root);
  else
    std::printf("kept: %s\n", root.c_str());
  return ok ? 0 : 1;
}
