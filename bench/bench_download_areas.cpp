// The door at scale, run as a BBS runs it: the real door on a socketpair with a scripted
// caller who downloads with D (the packet received by the real rz). A BBS of 1,000 and one
// of 5,000 Squish areas, one new message in each, the caller tagging the first 1,000
// (all the settings file holds); once with area paths in the configuration in the case of
// the files on disk (Msg\area1 for area1.sqd) and once in another case (Msg\Area1, the
// usual case of a BBS configured on DOS and moved to Linux). Prints the time to the packet
// and back to the menu of both and their ratio (target: within 1.5x), and the start-up to
// the menu with 5,000 areas and 10,000 callers in plimuser.dat against 10 areas and one
// caller (target: within 1.2x). Best of three runs each.
//
//   plim-bench-download_areas [--plim=PATH] [--runs=N] [--sizes=1000,5000]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_door_line.h"

namespace {

using plim::JoinPath;
using plim::bench::DoorTimes;

constexpr int kTagged = 1000;
constexpr int kCallers = 10000;
constexpr const char kCaller[] = "John Doe";

// A BBS of `areas` Squish areas with one message each; `exact`: the configured paths have
// the case of the files (the fixture creates base files in lower case).
std::string Description(int areas, bool exact) {
  std::string d =
      "layout dos\nsysop Sam Sysop\nsystem Bench BBS\npacket BENCH\nclass Normal 10\n"
      "lastuser 1\n  name John Doe\n  level 10\n  slot 1\n  minutes 60\n";
  for (int i = 1; i <= areas; ++i) {
    const std::string n = std::to_string(i);
    d += "area Area" + n + "\n  access Normal\n  attr public\n  path Msg\\" + (exact ? "area" : "Area") + n +
         "\n  messages 1 public\n";
  }
  return d;
}

struct Bbs {
  std::string root, start, drop, caller_dir, msg_dir;
};

// Builds the BBS and the door's start directory under `root` with `callers` records in
// plimuser.dat (the caller's own last, tagging the first 1,000 areas).
bool Build(const std::string& root, int areas, bool exact, int callers, Bbs* out, plim::Clock& clock) {
  auto built = plim::BuildFixtureBbsFromText(Description(areas, exact), JoinPath(root, "bbs"), clock);
  if (!built.ok()) {
    std::fprintf(stderr, "fixture: %s\n", built.status().ToString().c_str());
    return false;
  }
  std::vector<plim::UserSettings> records;
  for (int k = 1; k < callers; ++k)
    records.push_back(plim::SessionCallerSettings("Caller " + std::to_string(k), "", 10));
  plim::UserSettings me = plim::SessionCallerSettings(kCaller, kCaller, 10);
  for (int a = 1; a <= std::min(areas, kTagged); ++a) me.SetTagged(a, true);
  records.push_back(me);
  out->root = root;
  out->start = JoinPath(root, "door");
  out->drop = JoinPath(root, "node/DOOR.SYS");
  out->caller_dir = JoinPath(root, "node/caller");
  out->msg_dir = JoinPath(built->output_dir, "MAX/Msg");
  return plim::bench::WriteDoorStart(*built, out->start, 1, records, "", clock) &&
         plim::MakeDirectories(out->caller_dir).ok() && plim::bench::WriteDoorSys(out->drop, kCaller, 1);
}

// Every area's mail new again: the fixture left the last-read files empty.
void ResetLastRead(const Bbs& bbs) {
  for (const plim::DirEntry& e : plim::FindFiles(bbs.msg_dir, "*.sql"))
    (void)plim::WriteWholeFile(JoinPath(bbs.msg_dir, e.name), {});
  for (const plim::DirEntry& e : plim::FindFiles(bbs.caller_dir, "*"))
    (void)plim::RemoveFile(JoinPath(bbs.caller_dir, e.name));
}

// Best of `runs` sessions, step by step.
DoorTimes Best(const std::string& plim, const Bbs& bbs, int runs, bool download) {
  DoorTimes best;
  for (int r = 0; r < runs; ++r) {
    ResetLastRead(bbs);
    DoorTimes t =
        plim::bench::RunDownloadSession(plim, bbs.start, bbs.drop, bbs.caller_dir, 9999, download ? 1 : 0);
    if (!t.failure.empty()) {
      std::printf("  session failed: %s (screen in %s/screen.txt)\n", t.failure.c_str(),
                  bbs.caller_dir.c_str());
      return t;
    }
    if (r == 0 || t.startup < best.startup) best.startup = t.startup;
    if (r == 0 || t.to_packet < best.to_packet) best.to_packet = t.to_packet;
    if (r == 0 || t.back_to_menu < best.back_to_menu) best.back_to_menu = t.back_to_menu;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
  std::string plim = JoinPath(plim::bench::ProgramDirectory(), "plim");
  int runs = 3;
  std::vector<int> sizes = {1000, 5000};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (auto v = plim::bench::OptionValue(a, "plim")) {
      plim = *v;
    } else if (auto v = plim::bench::OptionValue(a, "runs")) {
      runs = std::max(1, std::atoi(v->c_str()));
    } else if (auto v = plim::bench::OptionValue(a, "sizes")) {
      sizes.clear();
      for (const char* p = v->c_str(); *p;) {
        sizes.push_back(std::atoi(p));
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
      }
    } else {
      std::fprintf(stderr, "usage: %s [--plim=PATH] [--runs=N] [--sizes=1000,5000]\n", argv[0]);
      return 2;
    }
  }
  auto clock = plim::MakeSystemClock();
  bool ok = true;
  std::printf("D with one new message in each tagged area (best of %d; ratio: other case / exact case)\n",
              runs);
  std::printf("  %-28s %12s %12s %12s\n", "", "startup s", "to packet s", "to menu s");
  for (int areas : sizes) {
    DoorTimes exact, other;
    for (bool is_exact : {true, false}) {
      const std::string root = plim::bench::NewRunDirectory("plim-bench-areas");
      Bbs bbs;
      if (root.empty() || !Build(root, areas, is_exact, 1, &bbs, *clock)) return 1;
      DoorTimes t = Best(plim, bbs, runs, true);
      ok = ok && t.failure.empty();
      char label[64];
      std::snprintf(label, sizeof label, "%d areas, %s case", areas, is_exact ? "exact" : "other");
      std::printf("  %-28s %12.3f %12.3f %12.3f\n", label, t.startup, t.to_packet, t.back_to_menu);
      (is_exact ? exact : other) = t;
      if (t.failure.empty()) (void)plim::RemoveTree(root);
    }
    std::printf("  %-28s %11.2fx %11.2fx %11.2fx   (target: within 1.5x)\n", "ratio",
                other.startup / exact.startup, other.to_packet / exact.to_packet,
                other.back_to_menu / exact.back_to_menu);
  }

  // Start-up with a big BBS and a long settings file against a small one.
  std::printf("start-up to the main menu (best of %d)\n", runs);
  double small = 0, big = 0;
  for (bool is_big : {false, true}) {
    const std::string root = plim::bench::NewRunDirectory("plim-bench-areas");
    Bbs bbs;
    if (root.empty() || !Build(root, is_big ? 5000 : 10, false, is_big ? kCallers : 1, &bbs, *clock))
      return 1;
    DoorTimes t = Best(plim, bbs, runs, false);
    ok = ok && t.failure.empty();
    (is_big ? big : small) = t.startup;
    std::printf("  %-40s %8.3f s\n", is_big ? "5,000 areas, 10,000 callers" : "10 areas, 1 caller",
                t.startup);
    if (t.failure.empty()) (void)plim::RemoveTree(root);
  }
  std::printf("  %-40s %8.2fx   (target: within 1.2x)\n", "ratio", big / small);
  return ok ? 0 : 1;
}
