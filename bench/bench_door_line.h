// What the benchmarks that run the real door share: the caller's side of the line (a
// socketpair the door has as its standard input and output), running a program such as rz
// on that line, the drop file and node file of a node, and the door's own files in its
// start directory.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "doorenv/caller_settings.h"
#include "doorenv/node_control.h"
#include "fixture/fixture_builder.h"
#include "fixture/fixture_host_toml.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::bench {

inline bool WriteText(const std::string& path, const std::string& text) {
  return WriteWholeFile(path, Bytes(text.begin(), text.end())).ok();
}

// A new directory /tmp/<prefix>-XXXXXX for one benchmark run; empty when none can be made.
inline std::string NewRunDirectory(const std::string& prefix) {
  std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
  return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// The value of an option "--name=value" in `arg`, or nullopt when arg is not that option.
inline std::optional<std::string> OptionValue(const std::string& arg, const std::string& name) {
  const std::string prefix = "--" + name + "=";
  if (arg.rfind(prefix, 0) != 0) return std::nullopt;
  return arg.substr(prefix.size());
}

// The directory of the running program (where the build put plim beside the benchmarks).
inline std::string ProgramDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  return DirName(std::string(buf, static_cast<std::size_t>(n)));
}

// The caller's side of one session, on descriptor `fd`.
class DoorLine {
 public:
  explicit DoorLine(int fd) : fd_(fd) {}
  void Send(const std::string& s) {
    if (::write(fd_, s.data(), s.size()) < 0) return;
  }
  bool Expect(const std::string& text, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      auto pos = buf_.find(text, mark_);
      if (pos != std::string::npos) {
        mark_ = pos + text.size();
        return true;
      }
      // One read at least, even with no time left (seconds 0: take what is there).
      const int got = ReadMore(50);
      if (got < 0) return false;
      if (got == 0 && std::chrono::steady_clock::now() > deadline) return false;
    }
  }
  // Presses a key at each "Press Any Key" until the main menu prompt. The caller's rz may
  // have read the menu the door drew right after the transfer (lrzsz reads ahead while it
  // waits for the sender's last "OO"): when nothing comes for five seconds, Enter makes the
  // door draw the menu again (and changes nothing).
  bool BackToMenu(int seconds) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    bool redrawn = false;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!redrawn && std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) {
        redrawn = true;
        Send("\r");
      }
      std::string unread = buf_.substr(mark_);
      auto key = unread.find("Press Any Key To Continue");
      auto menu = unread.find("Command: ");
      if (key != std::string::npos && (menu == std::string::npos || key < menu)) {
        mark_ += key + 25;
        Send(" ");
        continue;
      }
      if (menu != std::string::npos) {
        mark_ += menu + 9;
        return true;
      }
      if (ReadMore(100) < 0) return false;
    }
    return false;
  }
  // Answers the door's two terminal probes (a cursor report of 25 rows, 80 columns).
  bool AnswerProbes(int seconds) {
    for (int probe = 0; probe < 2; ++probe) {
      if (!Expect("\x1b[6n", seconds)) return false;
      Send("\x1b[25;80R");
    }
    return true;
  }
  int fd() const { return fd_; }
  const std::string& received() const { return buf_; }

 private:
  // Waits up to timeout_ms for output and keeps it: 1 when some came, 0 when none, -1 when
  // the line is gone.
  int ReadMore(int timeout_ms) {
    struct pollfd p {
      fd_, POLLIN, 0
    };
    if (::poll(&p, 1, timeout_ms) <= 0) return 0;
    char b[8192];
    const ssize_t n = ::read(fd_, b, sizeof b);
    if (n <= 0) return -1;
    buf_.append(b, static_cast<std::size_t>(n));
    return 1;
  }
  int fd_;
  std::string buf_;
  std::size_t mark_ = 0;
};

// Runs argv in `cwd` with `fd` as its standard input and output; its exit code.
inline int RunOn(const std::vector<std::string>& argv, const std::string& cwd, int fd) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    ::execvp(a[0], a.data());
    ::_exit(127);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// A running door with the caller's end of its line.
struct RunningDoor {
  pid_t pid = -1;
  int fd = -1;
};

// Starts `plim` in `start` with the drop file `drop` (DOOR.SYS) on a new socketpair.
inline RunningDoor StartDoor(const std::string& plim, const std::string& start, const std::string& drop) {
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return {};
  pid_t door = ::fork();
  if (door == 0) {
    ::close(sv[0]);
    if (::chdir(start.c_str()) != 0) ::_exit(126);
    ::dup2(sv[1], 0);
    ::dup2(sv[1], 1);
    ::dup2(sv[1], 2);
    const std::string arg = "/D=" + drop;
    ::execl(plim.c_str(), plim.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(sv[1]);
  return RunningDoor{door, sv[0]};
}

// The door's peak resident memory so far in KB (VmHWM), or -1.
inline long PeakRssKbOf(pid_t pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

// Ends the session: Q (the line stays up until the door has ended: a caller who dropped
// it at once would be a carrier loss, exit code 3; the door's last output is read and
// dropped), or when `hang_up` the caller drops the line. The door is killed after
// `seconds`. Its exit code.
inline int EndSession(RunningDoor& door, DoorLine& line, int seconds, bool hang_up = false) {
  if (hang_up) {
    ::close(door.fd);
    door.fd = -1;
  } else {
    line.Send("Q");
  }
  int st = 0;
  for (int i = 0; i < seconds * 10; ++i) {
    if (::waitpid(door.pid, &st, WNOHANG) == door.pid) break;
    if (!hang_up) line.Expect("\x01never", 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (i == seconds * 10 - 1) {
      ::kill(door.pid, SIGKILL);
      ::waitpid(door.pid, &st, 0);
    }
  }
  if (door.fd >= 0) ::close(door.fd);
  door.fd = -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// The DOOR.SYS a BBS writes for `caller` on `node` (remote, 38400 bps, 60 minutes).
inline bool WriteDoorSys(const std::string& path, const std::string& caller, int node) {
  const std::vector<std::string> lines = {"COM1:",    "38400",
                                          "8",        std::to_string(node),
                                          "38400",    "Y",
                                          "Y",        "Y",
                                          "Y",        caller,
                                          "Town",     "555",
                                          "555",      "",
                                          "10",       "1",
                                          "12/22/26", "3600",
                                          "60",       "GR",
                                          "24",       "Y",
                                          "",         "",
                                          "",         std::to_string(node)};
  std::string door_sys;
  for (const auto& l : lines) door_sys += l + "\r\n";
  return WriteText(path, door_sys);
}

// The door's start directory as the README sets it up: plim.ini (the BBS, a work directory,
// the log, QWK, 7-Zip as ZIP archiver; `extra_ini` lines come first, so their keys win),
// NODE<n>.CTL for nodes 1..nodes, and plimuser.dat holding `records`.
inline bool WriteDoorStart(const BuiltFixture& bbs, const std::string& start, int nodes,
                           const std::vector<UserSettings>& records, const std::string& extra_ini,
                           Clock& clock) {
  if (!MakeDirectories(JoinPath(start, "work")).ok()) return false;
  std::string ini = "[general]\n" + extra_ini + FixtureDoorSettings(bbs) +
                    "WorkDirectory=" + JoinPath(start, "work") + "\nDstPath=" + start + "\nLogPath=" + start +
                    "/\nqwktype=FALSE\nzipcompress=7z\nzipadd=a -tzip\nzipuncompress=unzip\nzipunzip=-o\n";
  if (!WriteText(JoinPath(start, "plim.ini"), ini)) return false;
  for (int node = 1; node <= nodes; ++node) {
    NodeControl nc = DefaultNodeControl(clock.Now());
    nc.sysop_first_name = "Sam";
    nc.sysop_last_name = "Sysop";
    nc.bbs_name = "Bench BBS";
    if (!WriteWholeFile(JoinPath(start, NodeControlFileName(node)), EncodeNodeControl(nc)).ok()) return false;
  }
  Bytes settings;
  for (const UserSettings& r : records) {
    const Bytes record = EncodeUserSettings(r);
    settings.insert(settings.end(), record.begin(), record.end());
  }
  return WriteWholeFile(CallerSettingsPath(start), settings).ok();
}

using BenchClock = std::chrono::steady_clock;

inline double SecondsSince(BenchClock::time_point t0) {
  return std::chrono::duration<double>(BenchClock::now() - t0).count();
}

// What one caller session measured.
struct DoorTimes {
  double startup = 0;       // from starting the program to the main menu
  double to_packet = 0;     // from D to the start of the packet's transfer
  double back_to_menu = 0;  // from the end of the transfer to the main menu
  long peak_rss_kb = -1;    // the door's peak resident memory (VmHWM) before Q
  std::string failure;      // empty when every step worked
};

// One caller session on the door in `start` with the drop file `drop`: start-up to the
// menu; the packet limit set to `packet_limit` (C, L; the prompt takes four digits) and
// `downloads` times D, the packet received by rz in `caller_dir`, back to the menu; then Q.
// The times of the downloads are those of the quickest.
inline DoorTimes RunDownloadSession(const std::string& plim, const std::string& start,
                                    const std::string& drop, const std::string& caller_dir, int packet_limit,
                                    int downloads = 1) {
  const bool download = downloads > 0;
  DoorTimes t;
  auto step = [&](bool ok, const char* what) {
    if (!ok && t.failure.empty()) t.failure = what;
    return ok;
  };
  const auto t0 = BenchClock::now();
  RunningDoor door = StartDoor(plim, start, drop);
  if (!step(door.pid > 0, "could not start the door")) return t;
  DoorLine line(door.fd);
  if (step(line.AnswerProbes(60), "terminal probes") && step(line.Expect("Command: ", 120), "main menu"))
    t.startup = SecondsSince(t0);
  if (t.failure.empty() && download) {
    line.Send("C");
    step(line.Expect("Configure Command: ", 30), "configuration menu");
    line.Send("L");
    step(line.Expect("pack ?", 30), "packet limit question");
    line.Send(std::to_string(packet_limit) + "\r");
    step(line.Expect("Press Any Key", 30), "packet limit set");
    line.Send(" ");
    step(line.Expect("Configure Command: ", 30), "configuration menu again");
    line.Send("Q");
    step(line.Expect("Command: ", 30), "main menu after the configuration");
  }
  for (int k = 0; k < downloads && t.failure.empty(); ++k) {
    const auto d0 = BenchClock::now();
    line.Send("D");
    if (step(line.Expect(" format ? ", 600), "format question")) line.Send("Y");
    if (t.failure.empty() && step(line.Expect("(y/N) ?", 60), "logoff question")) line.Send("N");
    if (t.failure.empty() && step(line.Expect("**\x18"
                                              "B",
                                              600),
                                  "transfer start")) {
      const double s = SecondsSince(d0);
      if (k == 0 || s < t.to_packet) t.to_packet = s;
    }
    if (t.failure.empty()) step(RunOn({"rz", "-b", "-y"}, caller_dir, door.fd) == 0, "rz");
    if (t.failure.empty()) {
      // rz may have read the menu the door drew after the transfer: Enter draws it again
      // once the door is back there, and changes nothing.
      const auto b0 = BenchClock::now();
      line.Send("\r");
      if (step(line.Expect("Command: ", 600), "main menu after the download")) {
        const double s = SecondsSince(b0);
        if (k == 0 || s < t.back_to_menu) t.back_to_menu = s;
      }
    }
  }
  t.peak_rss_kb = PeakRssKbOf(door.pid);
  if (!t.failure.empty()) WriteText(JoinPath(caller_dir, "screen.txt"), line.received());
  const int code = EndSession(door, line, 60, !t.failure.empty());
  if (t.failure.empty() && code != 0) t.failure = "exit code " + std::to_string(code);
  return t;
}

}  // namespace plim::bench
