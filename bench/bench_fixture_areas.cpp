// plim-fixture at scale: the program writes BBSes of 1,500, 3,000 and 5,000 Squish areas
// (one message each, area paths in another case than the files, as a BBS configured on DOS
// names them), and the cost per area is compared: linear in the number of areas means the
// same cost per area at every size (target: 5,000 areas within 1.5x of 1,500 per area).
// Best of three runs each.
//
//   plim-bench-fixture_areas [--fixture=PATH] [--runs=N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_door_line.h"

namespace {

using plim::JoinPath;

std::string Description(int areas) {
  std::string d = "layout dos\nsysop Sam Sysop\nsystem Bench BBS\npacket BENCH\nclass Normal 10\n";
  for (int i = 1; i <= areas; ++i)
    d += "area Area" + std::to_string(i) + "\n  access Normal\n  attr public\n  messages 1 public\n";
  return d;
}

// Runs the fixture program on `description` into `out`; seconds, or -1 when it failed.
double RunFixture(const std::string& fixture, const std::string& description, const std::string& out) {
  const auto t0 = plim::bench::BenchClock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    ::execl(fixture.c_str(), fixture.c_str(), description.c_str(), out.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  const double s = plim::bench::SecondsSince(t0);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? s : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string fixture = JoinPath(plim::bench::ProgramDirectory(), "plim-fixture");
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (auto v = plim::bench::OptionValue(a, "fixture")) {
      fixture = *v;
    } else if (auto v = plim::bench::OptionValue(a, "runs")) {
      runs = std::max(1, std::atoi(v->c_str()));
    } else {
      std::fprintf(stderr, "usage: %s [--fixture=PATH] [--runs=N]\n", argv[0]);
      return 2;
    }
  }
  const std::string root = plim::bench::NewRunDirectory("plim-bench-fixture");
  if (root.empty()) return 1;
  std::printf("plim-fixture with one message in each Squish area (best of %d)\n", runs);
  double first_per_area = 0;
  bool ok = true;
  for (int areas : {1500, 3000, 5000}) {
    const std::string description = JoinPath(root, "areas" + std::to_string(areas) + ".txt");
    if (!plim::bench::WriteText(description, Description(areas))) return 1;
    double best = -1;
    for (int r = 0; r < runs; ++r) {
      const std::string out = JoinPath(root, "bbs");
      const double s = RunFixture(fixture, description, out);
      (void)plim::RemoveTree(out);
      if (s < 0) {
        std::printf("  %d areas: plim-fixture failed\n", areas);
        ok = false;
        break;
      }
      if (best < 0 || s < best) best = s;
    }
    if (best < 0) continue;
    const double per_area = best / areas;
    if (first_per_area == 0) first_per_area = per_area;
    std::printf("  %5d areas: %7.3f s   %6.1f us per area   x%.2f of 1,500 per area%s\n", areas, best,
                per_area * 1e6, per_area / first_per_area, areas == 5000 ? "   (target: within 1.5x)" : "");
  }
  (void)plim::RemoveTree(root);
  return ok ? 0 : 1;
}
