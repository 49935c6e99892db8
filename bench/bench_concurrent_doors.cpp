// The concurrent-doors reliability figure: N real door processes, one per node, each with
// a scripted caller on a socketpair who downloads a QWK packet by Zmodem (the caller's
// side is the real rz) and uploads a reply packet with the real sz, all at once against
// one BBS and its message bases, from the one start directory the nodes share (each node's
// drop file and caller files in a directory of its own). Each caller must get a packet made
// for that caller; afterwards every Squish base must be consistent and every reply posted
// exactly once; the original messages must all still be there.
//
//   plim-bench-concurrent_doors --plim=PATH [--doors=N] [--replies=K] [--dir=DIR] [--keep]
//
// Prints one line per door and a summary; exits 0 when everything checked out.
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench_door_line.h"
#include "common/shared_file.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "packets/qwk_reply_format.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace {

using plim::Bytes;
using plim::JoinPath;

struct Options {
  std::string plim;
  std::string dir;
  int doors = 8;
  int replies = 20;  // per door and per area
  bool keep = false;
};

constexpr int kOriginalMessages = 40 + 60 + 20;    // the three areas of Description()
const char* const kAreas[] = {"local", "muffin"};  // the Squish areas replies go to (conf 1, 2)

std::string Description(int doors) {
  std::string d =
      "layout dos\nsysop Sam Sysop\nsystem Muffin Test BBS\npacket MUFFIN\nclass Normal 10\nclass Sysop 100\n"
      "area Local\n  access Normal\n  attr public private\n  address 1:234/56\n  messages 40 public\n"
      "area Muffin\n  access Normal\n  tag MUFFIN\n  attr public echo\n  address 1:234/56\n  messages 60 "
      "echo\n"
      "area FidoTech\n  access Normal\n  type msg\n  tag FIDOTECH\n  attr public echo\n  address 1:234/56\n"
      "  messages 20 echo\n";
  for (int n = 1; n <= doors; ++n)
    d += "lastuser " + std::to_string(n) + "\n  name Caller " + std::to_string(n) + "\n  slot " +
         std::to_string(n) + "\n  level 10\n  minutes 60\n";  // each caller has last-read pointers of his own
  return d;
}

using plim::bench::WriteText;

std::string CallerName(int node) {
  return "Caller " + std::to_string(node);
}
std::string ReplySubject(int node, int area, int k) {
  return "N" + std::to_string(node) + " A" + std::to_string(area) + " R" + std::to_string(k);
}

// The start directory all nodes share, as the README sets a door up: plim.ini, one
// NODE<n>.CTL per node, plimuser.dat with every caller's record, the work directory (the
// door makes work/node<n>/ itself) and the log.
bool SetUpStart(const plim::BuiltFixture& bbs, const std::string& start, int doors, plim::Clock& clock) {
  std::vector<plim::UserSettings> records;
  for (int node = 1; node <= doors; ++node) {
    plim::UserSettings me = plim::SessionCallerSettings(CallerName(node), CallerName(node), 10);
    for (int a = 1; a <= 3; ++a) me.SetTagged(a, true);
    records.push_back(me);
  }
  return plim::bench::WriteDoorStart(bbs, start, doors, records, "", clock);
}

// One node's own directory, as the BBS keeps it: the drop file it writes, and the caller's
// side (the files the caller's terminal program sends and receives).
bool SetUpNode(const std::string& node_dir, int node) {
  return plim::MakeDirectories(JoinPath(node_dir, "caller")).ok() &&
         plim::bench::WriteDoorSys(JoinPath(node_dir, "DOOR.SYS"), CallerName(node), node);
}

// The lines of the packet's control.dat: the seventh names the caller the door made the
// packet for, the tenth counts its messages.
std::vector<std::string> PacketControlLines(const std::string& packet) {
  const std::string command = "unzip -p '" + packet + "' control.dat 2>/dev/null";
  std::vector<std::string> lines;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return lines;
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  ::pclose(p);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// <dir>/MUFFIN.REP with `replies` replies into each of conferences 1, 2 and 3.
bool MakeReply(const std::string& dir, int node, int replies) {
  std::string msg(128, ' ');
  msg.replace(0, 6, "MUFFIN");
  for (int area = 1; area <= 3; ++area) {
    for (int k = 1; k <= replies; ++k) {
      std::string text = "Reply " + std::to_string(k) + " of node " + std::to_string(node) +
                         ".\xe3"
                         "End.\xe3";
      text.resize(128, ' ');
      plim::QwkReplyHeader h;
      h.date = "12-22-26";
      h.time = "20:00";
      h.to = "All";
      h.from = CallerName(node);
      h.subject = ReplySubject(node, area, k);
      Bytes header = plim::EncodeQwkReplyHeader(h, area, 2);
      msg += std::string(header.begin(), header.end()) + text;
    }
  }
  if (!WriteText(JoinPath(dir, "MUFFIN.MSG"), msg)) return false;
  const std::string cmd =
      "cd '" + dir + "' && 7z a -tzip MUFFIN.REP MUFFIN.MSG >/dev/null 2>&1 && rm -f MUFFIN.MSG";
  return std::system(cmd.c_str()) == 0;
}

// One node's whole session; returns a failure text or "".
std::string Session(const Options& o, const std::string& start, const std::string& node_dir, int node) {
  plim::bench::RunningDoor door = plim::bench::StartDoor(o.plim, start, JoinPath(node_dir, "DOOR.SYS"));
  if (door.pid <= 0) return "could not start the door";
  const int fd = door.fd;
  plim::bench::DoorLine line(fd);
  std::string failure;
  const std::string caller = JoinPath(node_dir, "caller");
  auto step = [&](bool ok, const char* what) {
    if (!ok && failure.empty()) failure = what;
    return ok;
  };
  if (step(line.AnswerProbes(30), "terminal probes")) step(line.Expect("Command: ", 60), "main menu");
  if (failure.empty()) {
    line.Send("D");
    if (step(line.Expect(" format ? ", 120), "format question")) line.Send("Y");
    if (failure.empty() && step(line.Expect("(y/N) ?", 60), "logoff question")) line.Send("N");
    if (failure.empty())
      step(line.Expect("**\x18"
                       "B",
                       180),
           "zmodem start (download)");
    if (failure.empty()) step(plim::bench::RunOn({"rz", "-b", "-y"}, caller, fd) == 0, "rz");
    if (failure.empty()) {
      // MUFFIN.QWK, or MUFFIN.QW<digit> by the caller's session count.
      auto names = plim::FindFiles(caller, "MUFFIN.QW*", plim::EntryKind::kRegularFile);
      auto packet = names.size() == 1 ? plim::ReadWholeFile(JoinPath(caller, names[0].name))
                                      : plim::Result<Bytes>(plim::Status::NotFound("no packet"));
      step(packet.ok() && packet->size() > 100, "packet received");
      if (failure.empty()) {
        // The caller's own packet, with every original message (each caller has his own
        // pointers; replies other nodes posted meanwhile may come on top).
        const auto control = PacketControlLines(JoinPath(caller, names[0].name));
        step(control.size() > 9 && strcasecmp(control[6].c_str(), CallerName(node).c_str()) == 0,
             "packet of another caller");
        if (failure.empty())
          step(std::atoi(control[9].c_str()) >= kOriginalMessages, "messages missing from the packet");
      }
    }
    if (failure.empty()) step(line.BackToMenu(120), "menu after download");
  }
  if (failure.empty()) {
    // The packet is in; the reply goes up.
    line.Send("U");
    if (step(line.Expect("**\x18"
                         "B",
                         120),
             "zmodem start (upload)"))
      step(plim::bench::RunOn({"sz", "-b", "MUFFIN.REP"}, caller, fd) == 0, "sz");
    if (failure.empty()) step(line.BackToMenu(300), "menu after upload");
  }
  if (!failure.empty()) WriteText(JoinPath(node_dir, "screen.txt"), line.received());
  // A failed session: the caller hangs up.
  const int code = plim::bench::EndSession(door, line, 60, !failure.empty());
  if (failure.empty() && code != 0) failure = "exit code " + std::to_string(code);
  return failure;
}

std::vector<std::string> Subjects(const std::string& base_path, plim::Clock& clock) {
  std::vector<std::string> out;
  plim::PathMap paths;
  plim::SharedFiles files(plim::HostFileSystem(), paths, clock);
  plim::SquishBase base(files);
  base.SetMsgPath(base_path);
  if (base.OpenMsgBase() != 0) return out;
  base.SeekFirst(1);
  while (base.SeekFound()) {
    base.ReadHeader();
    out.push_back(base.GetSubj());
    base.SeekNext();
  }
  base.CloseMsgBase();
  return out;
}

int CountMsgFiles(const std::string& dir) {
  return static_cast<int>(plim::FindFiles(dir, "*.msg", plim::EntryKind::kRegularFile).size());
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--plim=", 0) == 0)
      o.plim = a.substr(7);
    else if (a.rfind("--dir=", 0) == 0)
      o.dir = a.substr(6);
    else if (a.rfind("--doors=", 0) == 0)
      o.doors = std::atoi(a.c_str() + 8);
    else if (a.rfind("--replies=", 0) == 0)
      o.replies = std::atoi(a.c_str() + 10);
    else if (a == "--keep")
      o.keep = true;
    else {
      std::fprintf(stderr, "usage: %s --plim=PATH [--doors=N] [--replies=K] [--dir=DIR] [--keep]\n", argv[0]);
      return 2;
    }
  }
  if (o.plim.empty() || o.doors < 1) {
    std::fprintf(stderr, "%s: --plim=PATH is needed\n", argv[0]);
    return 2;
  }
  if (o.dir.empty()) {
    char tmpl[] = "/tmp/plim-concurrent-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    o.dir = tmpl;
  }
  auto clock = plim::MakeSystemClock();
  auto built = plim::BuildFixtureBbsFromText(Description(o.doors), JoinPath(o.dir, "bbs"), *clock);
  if (!built.ok()) {
    std::fprintf(stderr, "fixture: %s\n", built.status().ToString().c_str());
    return 1;
  }
  // The fixture names last-user files by the node in hex (lastus0a.bbs); the door tries the
  // decimal name first, and from node 16 on a hex name (lastus10.bbs for node 16) is also
  // the decimal name of another node. Give every node its decimal name, as a BBS that names
  // them so would.
  {
    const std::string max = JoinPath(built->output_dir, "MAX");
    std::vector<Bytes> records(static_cast<std::size_t>(o.doors) + 1);
    for (int n = 1; n <= o.doors; ++n) {
      char hex[32];
      std::snprintf(hex, sizeof hex, "lastus%02x.bbs", static_cast<unsigned>(n));
      auto b = plim::ReadWholeFile(JoinPath(max, hex));
      if (!b.ok()) return 1;
      records[static_cast<std::size_t>(n)] = *b;
      (void)plim::RemoveFile(JoinPath(max, hex));
    }
    for (int n = 1; n <= o.doors; ++n) {
      char dec[32];
      std::snprintf(dec, sizeof dec, "lastus%02d.bbs", n);
      if (!plim::WriteWholeFile(JoinPath(max, dec), records[static_cast<std::size_t>(n)]).ok()) return 1;
    }
  }
  const std::string msg_dir = JoinPath(built->output_dir, "MAX/Msg");
  std::map<std::string, std::size_t> before;
  for (const char* a : kAreas) before[a] = Subjects(JoinPath(msg_dir, a), *clock).size();
  const int msg_before = CountMsgFiles(JoinPath(msg_dir, "FidoTech"));
  const std::string start = JoinPath(o.dir, "door");
  if (!SetUpStart(*built, start, o.doors, *clock)) {
    std::fprintf(stderr, "start directory: set-up failed\n");
    return 1;
  }
  for (int n = 1; n <= o.doors; ++n) {
    const std::string node_dir = JoinPath(o.dir, "node" + std::to_string(n));
    if (!SetUpNode(node_dir, n) || !MakeReply(JoinPath(node_dir, "caller"), n, o.replies)) {
      std::fprintf(stderr, "node %d: set-up failed\n", n);
      return 1;
    }
  }

  // Every door at once: one worker process per node runs its caller's session.
  const auto t0 = std::chrono::steady_clock::now();
  std::map<pid_t, int> workers;
  for (int n = 1; n <= o.doors; ++n) {
    pid_t pid = ::fork();
    if (pid == 0) {
      std::string f = Session(o, start, JoinPath(o.dir, "node" + std::to_string(n)), n);
      WriteText(JoinPath(o.dir, "node" + std::to_string(n) + ".result"), f.empty() ? "ok" : f);
      ::_exit(f.empty() ? 0 : 1);
    }
    workers[pid] = n;
  }
  int failed_sessions = 0;
  for (std::size_t done = 0; done < workers.size(); ++done) {
    int st = 0;
    pid_t pid = ::wait(&st);
    const int n = workers[pid];
    auto r = plim::ReadWholeFile(JoinPath(o.dir, "node" + std::to_string(n) + ".result"));
    const std::string result = r.ok() ? std::string(r->begin(), r->end()) : "no result";
    if (result != "ok") ++failed_sessions;
    std::printf("door %2d: %s\n", n, result.c_str());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  // Checks: bases consistent, each reply exactly once, originals all present.
  int problems = 0;
  long checked = 0;
  for (const char* a : kAreas) {
    const std::string base = JoinPath(msg_dir, a);
    plim::Status s = plim::CheckSquishBase(plim::HostFileSystem(), base);
    if (!s.ok()) {
      std::printf("%s: %s\n", a, s.ToString().c_str());
      ++problems;
    }
    auto subjects = Subjects(base, *clock);
    checked += static_cast<long>(subjects.size());
    std::map<std::string, int> seen;
    for (const auto& sub : subjects) ++seen[sub];
    const int area = std::string(a) == "local" ? 1 : 2;
    for (int n = 1; n <= o.doors; ++n) {
      for (int k = 1; k <= o.replies; ++k) {
        const int c = seen[ReplySubject(n, area, k)];
        if (c != 1) {
          if (problems < 20) std::printf("%s: %s posted %d times\n", a, ReplySubject(n, area, k).c_str(), c);
          ++problems;
        }
      }
    }
    const std::size_t want = before[a] + static_cast<std::size_t>(o.doors * o.replies);
    if (subjects.size() != want) {
      std::printf("%s: %zu messages, expected %zu\n", a, subjects.size(), want);
      ++problems;
    }
  }
  const int msg_after = CountMsgFiles(JoinPath(msg_dir, "FidoTech"));
  checked += msg_after;
  if (msg_after != msg_before + o.doors * o.replies) {
    std::printf("FidoTech: %d *.MSG files, expected %d\n", msg_after, msg_before + o.doors * o.replies);
    ++problems;
  }
  std::printf("concurrent doors: %d, sessions failed: %d, messages checked: %ld, problems: %d, %.1f s\n",
              o.doors, failed_sessions, checked, problems, seconds);
  if (!o.keep && failed_sessions == 0 && problems == 0)
    (void)plim::RemoveTree(o.dir);
  else
    std::printf("kept: %s\n", o.dir.c_str());
  return failed_sessions == 0 && problems == 0 ? 0 : 1;
}
