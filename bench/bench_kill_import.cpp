// The reply import killed at random moments (scripts/kill-import.sh): a 2,000-reply QWK
// upload into a BBS of Squish and *.MSG areas runs in a child process that is sent SIGKILL
// at a random moment of its run, again and again on the same BBS, each time with a packet
// of its own. Before each run the oldest messages of every Squish area are deleted, as the
// BBS's purge does, so that the run's first stores take free frames and the later ones
// append. After every kill every base is checked: every message it counts reads, and a
// Squish base is consistent - or in the one state a cut store may leave (the last frame
// linking to the uncounted new frame), which the next store must put right (tried on a
// copy). Then the packet is uploaded again, as callers resend a packet whose transfer
// looked failed, and runs to its end. At the end every Squish base must be whole with no
// space on no chain, every reply must be in its area, and no reply twice but for the one
// each kill may catch between its store and its record in plimseen.dat. Exit code 0 when
// every check held.
//
//   plim-bench-kill_import [--trials=50] [--replies=2000]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bbsdata/bbs_data.h"
#include "bbsdata/message_base_factory.h"
#include "bbsdata/open_area.h"
#include "bench_door.h"
#include "common/log_sink.h"
#include "common/shared_file.h"
#include "fixture/fixture_builder.h"
#include "fixture/fixture_host_toml.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "msgbase/squish_format.h"
#include "packets/qwk_reply_format.h"
#include "packets/qwk_reply_import.h"
#include "packets/seen_replies.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr int kAreas = 6;

// Areas 1-2 Squish echomail, 3-4 Squish local, 5 *.MSG echomail, 6 *.MSG local.
std::string Description() {
  std::string d = "system Kill BBS\nclass Normal 10\n";
  for (int a = 1; a <= kAreas; ++a) {
    const bool echo = a <= 2 || a == 5;
    d += "area Area" + std::to_string(a) + "\n  access Normal\n  tag AREA_" + std::to_string(a) + "\n";
    d += std::string("  attr public private realname") + (echo ? " echo\n  address 1:234/5\n" : "\n");
    if (a >= 5) d += "  type msg\n";
    d += std::string("  messages ") + (a <= 4 ? "1000 " : "50 ") + (echo ? "echo\n" : "public\n");
  }
  return d;
}

std::string Subject(int packet, int i) {
  return "kill " + std::to_string(packet) + "." + std::to_string(i);
}

plim::Bytes QwkFile(int packet, int replies) {
  plim::Bytes file(plim::kQwkBlockSize, ' ');
  for (int i = 0; i < replies; ++i) {
    std::string text;
    for (int l = 0; l < 1 + i % 9; ++l)
      text += "Line " + std::to_string(l) + " of reply " + std::to_string(i) + ".\xE3";
    const std::size_t blocks = (text.size() + plim::kQwkBlockSize - 1) / plim::kQwkBlockSize;
    text.resize(blocks * plim::kQwkBlockSize, ' ');
    plim::QwkReplyHeader h;
    h.to = "All";
    h.subject = Subject(packet, i);
    h.date = "12-24-26";
    h.time = "21:30";
    h.reference = 3;
    plim::Bytes hb = plim::EncodeQwkReplyHeader(h, 1 + i % kAreas, static_cast<std::int32_t>(blocks + 1));
    file.insert(file.end(), hb.begin(), hb.end());
    file.insert(file.end(), text.begin(), text.end());
  }
  return file;
}

// One upload of the packet, as the door imports it (the child's whole life).
int Import(const plim::BuiltFixture& built, const std::string& msg_file, const std::string& seen_path) {
  plim::bench::BenchDoor door(built);
  plim::bench::BenchUpload up(door, seen_path);
  auto source = plim::FileReplySource::Open(plim::HostFileSystem(), msg_file);
  if (!door.loaded || !source.ok()) return 2;
  plim::ImportQwkMessages(*source, *up.ctx);
  return up.reporter.refused() == 0 ? 0 : 1;
}

// Subjects of every message the base counts, read through the door's base; false when a
// counted message does not read.
bool ReadAll(plim::bench::BenchDoor& door, int a, std::map<std::string, int>* subjects, std::string* why) {
  auto base = door.area->OpenAreaBase(static_cast<std::uint16_t>(a));
  if (!base) {
    *why = "area " + std::to_string(a) + " does not open";
    return false;
  }
  std::uint32_t read = 0;
  for (base->SeekFirst(1); base->SeekFound(); base->SeekNext()) {
    base->ReadHeader();
    ++(*subjects)[base->GetSubj()];
    ++read;
  }
  if (read != base->GetMsgCount()) {
    *why = "area " + std::to_string(a) + " counts " + std::to_string(base->GetMsgCount()) + " messages, " +
           std::to_string(read) + " read";
    return false;
  }
  return true;
}

// Whether the next store puts a Squish base right, tried on a copy.
bool NextStoreHeals(const std::string& base, std::string* why) {
  const fs::path copy = fs::path(base).parent_path() / "heal-check";
  fs::remove_all(copy);
  fs::create_directories(copy);
  for (const char* ext : {".sqd", ".sqi", ".sql"}) {
    const std::string file = plim::ResolveCase(base + ext);
    if (fs::exists(file)) fs::copy_file(file, copy / ("area" + std::string(ext)));
  }
  auto clock = plim::MakeSystemClock();
  plim::PathMap map;
  plim::SharedFiles files(plim::HostFileSystem(), map, *clock);
  bool ok = false;
  {
    plim::SquishBase b(files);
    b.SetMsgPath((copy / "area").string());
    b.OpenMsgBase();
    b.StartNewMsg();
    b.SetTo("All");
    b.SetSubj("heal");
    b.WriteLine("heal");
    const std::uint16_t rc = b.WriteMsg();
    ok = rc == 0;
    if (!ok) *why = "the store failed: " + std::to_string(rc) + " " + b.LastErrorText();
  }
  if (!ok) {
    fs::remove_all(copy);
    return false;
  }
  plim::Status s = plim::CheckSquishBaseSpace(plim::HostFileSystem(), (copy / "area").string());
  fs::remove_all(copy);
  if (!s.ok()) *why = s.ToString();
  return s.ok();
}

// Deletes the oldest `count` messages of the BBS's own (no replies) in every Squish area:
// their frames become free.
void Purge(const plim::BuiltFixture& built, int count) {
  plim::bench::BenchDoor door(built);
  for (int a = 1; a <= 4; ++a) {
    auto base = door.area->OpenAreaBase(static_cast<std::uint16_t>(a));
    if (!base) continue;
    int deleted = 0;
    for (base->SeekFirst(1); base->SeekFound() && deleted < count; base->SeekNext()) {
      base->ReadHeader();
      if (base->GetSubj().rfind("kill ", 0) == 0) break;
      base->DeleteMsg();
      ++deleted;
    }
  }
}

struct Totals {
  int kills = 0, cut_states = 0, failures = 0, temp_files = 0;
};

// Checks every base after a kill (or, `final`, after the last whole import).
bool CheckBases(const plim::BuiltFixture& built, bool final, int packets, int replies, int kills, Totals* t) {
  plim::bench::BenchDoor door(built);
  std::map<std::string, int> subjects;
  bool ok = true;
  for (int a = 1; a <= kAreas; ++a) {
    std::string why;
    if (!ReadAll(door, a, &subjects, &why)) {
      std::printf("  FAILED: %s\n", why.c_str());
      ok = false;
    }
    if (a >= 5) continue;
    const std::string base = door.BasePath(a);
    plim::Status s = final ? plim::CheckSquishBaseSpace(plim::HostFileSystem(), base)
                           : plim::CheckSquishBase(plim::HostFileSystem(), base);
    if (s.ok()) continue;
    if (!final && NextStoreHeals(base, &why)) {
      ++t->cut_states;
      continue;
    }
    std::printf("  FAILED: area %d: %s%s\n", a, s.ToString().c_str(),
                final ? "" : (" - the next store: " + why).c_str());
    ok = false;
  }
  if (final) {
    int missing = 0, twice = 0;
    for (int p = 1; p <= packets; ++p) {
      for (int i = 0; i < replies; ++i) {
        const int n = subjects[Subject(p, i)];
        if (n == 0) ++missing;
        if (n > 1) twice += n - 1;
      }
    }
    std::printf("  replies missing: %d, posted twice: %d (at most %d, one per kill)\n", missing, twice,
                kills);
    ok = ok && missing == 0 && twice <= kills;
    for (int a = 5; a <= kAreas; ++a)
      for (const auto& e : fs::directory_iterator(door.BasePath(a)))
        if (e.path().filename().string().rfind("plim", 0) == 0) ++t->temp_files;
  }
  return ok;
}

int Arg(int argc, char** argv, const char* name, int fallback) {
  const std::string prefix = std::string("--") + name + "=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) return std::atoi(argv[i] + prefix.size());
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = Arg(argc, argv, "trials", 50);
  const int replies = Arg(argc, argv, "replies", 2000);
  const fs::path root = fs::temp_directory_path() /
                        ("plim-kill-import-" + std::to_string(Steady::now().time_since_epoch().count()));
  fs::create_directories(root);
  auto clock = plim::MakeSystemClock();
  auto built = plim::BuildFixtureBbsFromText(Description(), (root / "bbs").string(), *clock);
  if (!built.ok()) {
    std::printf("fixture: %s\n", built.status().ToString().c_str());
    return 1;
  }
  auto packet = [&root](int p) { return (root / ("KILL" + std::to_string(p) + ".MSG")).string(); };
  for (int p = 0; p <= trials; ++p) (void)plim::WriteWholeFile(packet(p), QwkFile(p, replies));
  const std::string seen = (root / "plimseen.dat").string();

  // How long a whole import takes, on a copy: the kills fall inside that span.
  const fs::path probe = root / "probe";
  fs::copy(root / "bbs", probe, fs::copy_options::recursive);
  plim::BuiltFixture probe_fixture = *built;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (probe_fixture.drives.Drive(c) == (root / "bbs").string())
      probe_fixture.drives.SetDrive(c, probe.string());
  const auto t0 = Steady::now();
  const int probe_rc = Import(probe_fixture, packet(0), (root / "probe-seen.dat").string());
  const double whole_ms = std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
  fs::remove_all(probe);
  if (probe_rc != 0 || built->form != plim::FixtureForm::kPrm) {
    std::printf("the import itself failed (%d)\n", probe_rc);
    return 1;
  }
  std::printf("a whole import of %d replies takes %.0f ms; %d kills at random moments of it\n", replies,
              whole_ms, trials);

  std::mt19937 rng(static_cast<std::uint32_t>(Steady::now().time_since_epoch().count()));
  std::uniform_real_distribution<double> when(0.0, whole_ms * 1.05);
  Totals t;
  bool ok = true;
  for (int trial = 1; trial <= trials; ++trial) {
    Purge(*built, 20);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) _exit(Import(*built, packet(trial), seen));
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(when(rng)));
    const bool killed = kill(child, SIGKILL) == 0;
    int status = 0;
    waitpid(child, &status, 0);
    if (killed && WIFSIGNALED(status)) ++t.kills;
    if (!CheckBases(*built, false, trials, replies, t.kills, &t)) {
      std::printf("  after kill %d\n", trial);
      ok = false;
    }
    if (Import(*built, packet(trial), seen) != 0) {
      std::printf("  FAILED: packet %d uploaded again reported refusals\n", trial);
      ok = false;
    }
  }
  std::printf(
      "kills that landed: %d of %d; bases found in a cut store's state: %d (each put right by the next "
      "store)\n",
      t.kills, trials, t.cut_states);
  ok = CheckBases(*built, true, trials, replies, t.kills, &t) && ok;
  std::printf("temporary files left in *.MSG areas by kills: %d\n", t.temp_files);
  std::printf("%s\n", ok ? "every base whole after every kill" : "FAILED");
  fs::remove_all(root);
  return ok ? 0 : 1;
}
