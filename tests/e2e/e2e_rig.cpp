/*
 * Builds a throwaway BBS with a door directory, starts the door on a caller's line, and reads back
 * what it left on disk. Construction writes the fixture, plim.ini, optional node and settings
 * files, and one drop file; a failure is kept as an error that makes Start return false. After
 * Start, ReachMainMenu answers the terminal questions, and the RunOnLine functions then attach a
 * transfer program to the same line. The remaining door functions inspect bases, last-read files,
 * settings and logs. LocalConsolePty is separate: it offers a pseudo-terminal whose output a
 * background thread collects.
 */
#include "e2e/e2e_rig.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "common/shared_file.h"
#include "doorenv/caller_settings.h"
#include "doorenv/node_control.h"
#include "fixture/fixture_host_toml.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_check.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/process.h"
#include "transfer/telnet_codec.h"

namespace plim::test {

// The default BBS. Areas are numbered by their order here, so Local is 1 and Sysop is 4. The
// caller has level 10, enough for Normal but not for Sysop, so the fourth area is one the caller
// must not reach. FidoTech is stored as *.MSG.
const char kE2eBbs[] = R"(layout dos
sysop Sam Sysop
system Muffin Test BBS
packet MUFFIN
class Twit 0
class Normal 10
class Sysop 100
area Local
  access Normal
  desc Local chatter
  attr public private
  address 1:234/56
  messages 5 public
  message private Sam Sysop|Jim Caller|Your account|Only you can read this one.
area Muffin
  access Normal
  tag MUFFIN
  desc Muffin echo
  attr public echo
  address 1:234/56
  messages 12 echo
area FidoTech
  access Normal
  type msg
  tag FIDOTECH
  desc FidoNet technical echo
  attr public echo
  address 1:234/56
  messages 4 echo
area Sysop
  access Sysop
  desc Sysop only
  messages 2 public
lastuser 1
  name Jim Caller
  alias Jim
  level 10
  minutes 60
)";

namespace {

std::string Text(const Bytes& b) {
  return std::string(b.begin(), b.end());
}
Bytes ToBytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Writes a length byte followed by the text: "Jim" at offset 66 gives 3 at 66 and the letters at
// 67 to 69. Longer text is cut to `capacity`, which must not exceed 255. The rest of the field
// keeps its old bytes, and the caller must make the buffer large enough.
void PutText(Bytes& b, std::size_t off, std::size_t capacity, const std::string& s) {
  std::size_t n = std::min(s.size(), capacity);
  b[off] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) b[off + 1 + i] = static_cast<std::uint8_t>(s[i]);
}

}  // namespace

std::string BuildProgram(const std::string& name) {
  return std::string(PLIM_BUILD_DIR) + "/" + name;
}

bool HaveProgram(const std::string& program) {
  return FindProgramOnPath(HostFileSystem(), program).has_value();
}

// Names keep their case. Sorting makes the result independent of the order in which the directory
// lists them.
std::vector<std::string> FileNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const DirEntry& e : FindFiles(dir, "*", EntryKind::kRegularFile)) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

// A constructor cannot return a Status, so a failure is kept as text and the tests check ok()
// before going on.
E2eDoor::E2eDoor(const DoorSetup& setup) : setup_(setup) {
  Status s = Build();
  if (!s.ok()) error_ = s.ToString();
}

Status E2eDoor::Build() {
  auto clock = MakeSystemClock();
  start_dir_ = tmp_.Sub("door");
  // These must exist before anything is written: the settings below name work and downloads, and
  // "caller" is the directory the tests upload from.
  for (const char* sub : {"door", "door/work", "door/downloads", "caller"}) {
    if (Status s = MakeDirectories(tmp_.Sub(sub)); !s.ok()) return s;
  }
  auto built = BuildFixtureBbsFromText(setup_.bbs, tmp_.Sub("bbs"), *clock);
  if (!built.ok()) return built.status();
  bbs_ = *built;

  // FixtureDoorSettings: PrmPath, LastUserPath and DriveX, or MaxConfig for the TOML form.
  std::string ini = "[general]\n" + FixtureDoorSettings(bbs_);
  // The node's work directory, downloads and log all lie below the temporary door directory, so
  // tests do not share state. The extra lines come last, and unless they open a section of their
  // own they belong to [general].
  ini += "WorkDirectory=" + JoinPath(start_dir_, "work") + "\nDstPath=" + JoinPath(start_dir_, "downloads") +
         "\nLogPath=" + start_dir_ + "/\nqwktype=" + (setup_.qwk ? "FALSE" : "TRUE") +
         "\nBBSCity=Muffin Town\nMainZone=1\nmainnet=234\nmainnode=56\n"
         "zipcompress=7z\nzipadd=a -tzip\nzipuncompress=unzip\nzipunzip=-o\n"
         "arjcompress=arj\narjadd=a -m1\nunarj=e\nConnection=auto\n" +
         setup_.extra_ini;
  if (Status s = WriteWholeFile(JoinPath(start_dir_, "plim.ini"), ToBytes(ini)); !s.ok()) return s;

  if (setup_.node_file) {
    NodeControl node = DefaultNodeControl(clock->Now());
    node.sysop_first_name = "Sam";
    node.sysop_last_name = "Sysop";
    node.sysop_level = 100;
    node.bbs_name = setup_.node_bbs_name;
    if (Status s =
            WriteWholeFile(JoinPath(start_dir_, NodeControlFileName(setup_.node)), EncodeNodeControl(node));
        !s.ok())
      return s;
  }

  if (setup_.settings_record) {
    // Without this record the door starts with no stored settings for the caller. Name, alias and
    // level should agree with the drop file, which is written separately below.
    UserSettings me = SessionCallerSettings(setup_.caller_name, setup_.caller_alias, setup_.level);
    for (int a : setup_.tagged) me.SetTagged(a, true);
    me.protocol = setup_.protocol;
    me.archiver = setup_.archiver;
    me.SetWantsQwke(setup_.qwke);
    if (setup_.bulletins)
      me.include_welcome = me.include_latest = me.include_logoff = me.include_new_files = 1;
    if (Status s = WriteWholeFile(CallerSettingsPath(start_dir_), EncodeUserSettings(me)); !s.ok()) return s;
  }

  const std::string node = std::to_string(setup_.node);
  std::string name;
  Bytes drop;
  switch (setup_.drop) {
    case DropKind::kDoorSys:
    // Both kinds write the same file and differ only in the port line, where COM0: stands for a
    // local session. A reader finds each value by its line number, so the blank entries have to
    // stay.
    case DropKind::kLocalDoorSys: {
      const std::string port = setup_.drop == DropKind::kDoorSys ? "COM1:" : "COM0:";
      const std::vector<std::string> lines = {port,
                                              "38400",
                                              "8",
                                              node,
                                              "38400",
                                              "Y",
                                              "Y",
                                              "Y",
                                              "Y",
                                              setup_.caller_name,
                                              "Muffin Town",
                                              "555-0123",
                                              "555-0123",
                                              "",
                                              std::to_string(setup_.level),
                                              "1",
                                              "12/22/26",
                                              "3600",
                                              "60",
                                              "GR",
                                              "24",
                                              "Y",
                                              "",
                                              "",
                                              "",
                                              "1"};
      std::string t;
      for (const auto& l : lines) t += l + "\r\n";
      name = "DOOR.SYS";
      drop = ToBytes(t);
      break;
    }
    case DropKind::kDorinfo: {
      const std::vector<std::string> lines = {"Muffin Test BBS",  "SAM", "SYSOP", "COM1",
                                              "38400 BAUD,N,8,1", " 0",  "JIM",   "CALLER",
                                              "Muffin Town",      "1",   "10",    "60"};
      std::string t;
      for (const auto& l : lines) t += l + "\r\n";
      // The node number is part of the name: node 1 gives DORINFO1.DEF. DropSwitch builds the same
      // name again, so the two must change together.
      name = "DORINFO" + node + ".DEF";
      drop = ToBytes(t);
      break;
    }
    case DropKind::kMxUser: {
      // A binary record of fixed length. It starts zeroed, so whatever is not set below stays 0.
      // The names are constants here, so setup_.caller_name has no effect on this kind.
      drop.assign(658, 0);
      drop[0] = 1;
      drop[6] = 10;
      PutText(drop, 34, 30, "Jim Caller");
      PutText(drop, 66, 30, "Jim");
      PutText(drop, 152, 31, "Muffin Town");
      PutText(drop, 184, 75, "OR");
      const std::uint32_t secs = 3600;
      // Stored low byte first: 3600 is 0x0E10, so the bytes are 0x10, 0x0E, 0, 0.
      for (int i = 0; i < 4; ++i) drop[498 + i] = static_cast<std::uint8_t>(secs >> (8 * i));
      name = "MX_USER.DAT";
      break;
    }
    case DropKind::kDoor32Socket:
    case DropKind::kDoor32Stdio: {
      // The socket kind writes the descriptor number that Start later arranges in the child, and
      // the other kind writes -1.
      const bool socket = setup_.drop == DropKind::kDoor32Socket;
      std::string t =
          std::string(socket ? "2" : "2") + "\r\n" + (socket ? std::to_string(setup_.door32_handle) : "-1") +
          "\r\n38400\r\nLinux BBS 3.04\r\n1\r\nJim Caller\r\nJim\r\n10\r\n60\r\nANSI\r\n" + node + "\r\n";
      name = "DOOR32.SYS";
      drop = ToBytes(t);
      break;
    }
  }
  return WriteWholeFile(JoinPath(start_dir_, name), drop);
}

std::string E2eDoor::DropSwitch() const {
  // An override replaces the path only; the switch is then /D= whatever the drop kind.
  if (!drop_override_.empty()) return "/D=" + drop_override_;
  // These names have to match the ones Build wrote, or the door is pointed at a file that does not
  // exist.
  switch (setup_.drop) {
    case DropKind::kDoorSys:
    case DropKind::kLocalDoorSys:
      return "/D=" + JoinPath(start_dir_, "DOOR.SYS");
    case DropKind::kDorinfo:
      return "/R=" + JoinPath(start_dir_, "DORINFO" + std::to_string(setup_.node) + ".DEF");
    case DropKind::kMxUser:
      return "/M=" + JoinPath(start_dir_, "MX_USER.DAT");
    case DropKind::kDoor32Socket:
    case DropKind::kDoor32Stdio:
      return "/D=" + JoinPath(start_dir_, "DOOR32.SYS");
  }
  return {};
}

bool E2eDoor::Start(CallerLine line, const std::vector<std::string>& more_args) {
  if (!ok()) return false;
  // The drop file switch comes first and the test's own arguments follow it.
  std::vector<std::string> args{DropSwitch()};
  args.insert(args.end(), more_args.begin(), more_args.end());
  CallerOptions o;
  o.line = line;
  o.working_dir = start_dir_;
  // The door learns its socket from the number in DOOR32.SYS, so the child must have the line open
  // under exactly that number.
  if (setup_.drop == DropKind::kDoor32Socket) {
    o.socket_fd_in_child = setup_.door32_handle;
    o.socket_only = true;
  }
  if (setup_.capture_stderr) o.stderr_path = tmp_.Sub("stderr.txt");
  return caller_.Start(BuildProgram("plim"), args, o);
}

// Plays the caller's terminal until the command prompt shows. Each answer goes out only after the
// matching request has been seen, and a missing request ends the attempt with false.
bool E2eDoor::ReachMainMenu(bool answer_probe) {
  if (answer_probe) {
    // The AVATAR/ANSI probe ends in a cursor position request; so does the screen length.
    const std::string report =
        "\x1b[" + std::to_string(setup_.screen_rows) + ";" + std::to_string(setup_.screen_columns) + "R";
    if (!caller_.Expect("\x1b[6n")) return false;
    caller_.Send(report);
    if (!caller_.Expect("\x1b[6n")) return false;
    caller_.Send(report);
    // The UTF-8 probe: one two-byte character after a CR. A UTF-8 terminal is in column 2
    // after it, a CP437 one in column 3.
    if (!caller_.Expect("\x1b[6n")) return false;
    caller_.Send(setup_.utf8_terminal ? "\x1b[25;2R" : "\x1b[25;3R");
  } else {
    // Without the probe the door asks the caller outright, and the answer is always yes.
    if (!caller_.Expect("force ANSI graphics on? [Y/N] ", std::chrono::seconds(15))) return false;
    caller_.Send("Y");
  }
  return caller_.Expect("Command: ", std::chrono::seconds(15));
}

namespace {

// Waits for `pid` up to `timeout_seconds`, killing it then; exit code or 128 + signal.
int WaitChild(pid_t pid, int timeout_seconds) {
  // The steady clock is not moved by changes to the system time, so the limit holds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    int st = 0;
    // WNOHANG returns at once while the child still runs, so the deadline is looked at again after
    // each 20 ms pause.
    pid_t r = ::waitpid(pid, &st, WNOHANG);
    if (r == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &st, 0);
      // The second waitpid has already collected the killed child, so no zombie remains. SIGKILL
      // is 9, so a timeout shows as 137.
      return 128 + SIGKILL;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Starts a program with `fd` as its standard input and output. The parent gets the pid, or -1 when
// fork failed. In the child, 126 means the directory could not be entered and 127 that the program
// could not be run.
pid_t SpawnOn(const std::vector<std::string>& argv, const std::string& cwd, int fd) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  // _exit skips the exit handlers and buffered output that the child inherited from the test
  // process.
  if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
  ::dup2(fd, 0);
  ::dup2(fd, 1);
  // Messages of the transfer program are thrown away, so they do not mix with the test's own
  // output.
  int devnull = ::open("/dev/null", O_WRONLY);
  if (devnull >= 0) ::dup2(devnull, 2);
  std::vector<char*> args;
  // The pointers refer to strings in `argv`, which stay valid until execvp replaces the process.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

}  // namespace

// The program works directly on the caller's descriptor with nothing in between, which suits a
// line without telnet. -1 means there was no line or no process; otherwise the result is that of
// WaitChild.
int E2eDoor::RunOnLine(const std::vector<std::string>& argv, const std::string& cwd, int timeout_seconds) {
  if (caller_.fd() < 0) return -1;
  pid_t pid = SpawnOn(argv, cwd, caller_.fd());
  if (pid < 0) return -1;
  return WaitChild(pid, timeout_seconds);
}

int E2eDoor::RunOnTelnetLine(const std::vector<std::string>& argv, const std::string& cwd,
                             int timeout_seconds) {
  if (caller_.fd() < 0) return -1;
  int sv[2];
  // The program talks to one end of this pair in plain bytes, while the loop below translates
  // between the other end and the telnet line.
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return -1;
  // The parent closes its copy of the program's end right after the fork. While that copy stayed
  // open, reading sv[0] would never report the end.
  pid_t pid = SpawnOn(argv, cwd, sv[1]);
  ::close(sv[1]);
  if (pid < 0) {
    ::close(sv[0]);
    return -1;
  }
  // One decoder serves the whole transfer, because a telnet sequence can be split across two
  // reads.
  TelnetDecoder from_door;
  const int line = caller_.fd();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  int status = -1;
  bool program_open = true;
  bool exited = false;
  for (;;) {
    int st = 0;
    // The program's last bytes (sz's closing "OO") may still sit in the socket when it
    // exits: the relay ends only once they reached the line and the socket is at its end.
    if (!exited && ::waitpid(pid, &st, WNOHANG) == pid) {
      status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      exited = true;
    }
    // Both conditions are needed: the exit gives the status, and the end of the socket shows that
    // the last bytes were passed on.
    if (exited && !program_open) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      // Past the deadline, a program that has already exited keeps its real status; only a running
      // one is killed and reported as 137.
      if (exited) break;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &st, 0);
      status = 128 + SIGKILL;
      break;
    }
    // Once the program is gone the door's output stays on the line for the caller.
    struct pollfd p[2] = {{line, static_cast<short>(exited ? 0 : POLLIN), 0},
                          {sv[0], static_cast<short>(program_open ? POLLIN : 0), 0}};
    // The 20 ms limit brings the loop back to the exit and deadline checks even when neither side
    // sends anything.
    if (::poll(p, 2, 20) <= 0) continue;
    char buf[8192];
    // poll can report a hang-up without being asked for it, so `exited` is tested here as well and
    // the line is left unread.
    if (!exited && (p[0].revents & (POLLIN | POLLHUP))) {
      ssize_t n = ::read(line, buf, sizeof buf);
      if (n > 0) {
        std::string data;
        from_door.Decode(std::string_view(buf, static_cast<std::size_t>(n)), data);
        // A write may take only part of the data, so it is repeated until all of it is gone or the
        // program's end is closed.
        for (std::size_t done = 0; done < data.size();) {
          ssize_t w = ::write(sv[0], data.data() + done, data.size() - done);
          if (w <= 0) break;
          done += static_cast<std::size_t>(w);
        }
      }
    }
    if (program_open && (p[1].revents & (POLLIN | POLLHUP))) {
      ssize_t n = ::read(sv[0], buf, sizeof buf);
      if (n <= 0) {
        // An end or an error on this side stops further reads and allows the loop to finish once
        // the exit status is in.
        program_open = false;
      } else {
        std::string data;
        // Escaping lets the door take the program's bytes as data and not as telnet commands.
        TelnetEscape(std::string_view(buf, static_cast<std::size_t>(n)), data);
        for (std::size_t done = 0; done < data.size();) {
          ssize_t w = ::write(line, data.data() + done, data.size() - done);
          if (w <= 0) break;
          done += static_cast<std::size_t>(w);
        }
      }
    }
  }
  ::close(sv[0]);
  return status;
}

namespace {

// Every Squish base (host path without extension) under `root`, by lower-case base name.
std::map<std::string, std::string> SquishBasesUnder(const std::string& root) {
  std::map<std::string, std::string> out;
  // With an error code, a missing or unreadable directory ends the walk instead of throwing, and
  // the result holds what was found until then.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".sqd") continue;
    std::string stem = p.stem().string();
    for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The key is lower case, but the path keeps the spelling on disk, which a case-sensitive file
    // system needs. Two bases of the same name in different folders share a key, and the later one
    // wins.
    out[stem] = (p.parent_path() / p.stem()).string();
  }
  return out;
}

}  // namespace

std::string E2eDoor::SquishBase(const std::string& lower_name) const {
  auto bases = SquishBasesUnder(bbs_.output_dir);
  auto it = bases.find(lower_name);
  // An unknown name still gives a path, at the place where the base would be expected, so the
  // failure shows up when a caller tries to open it.
  return it == bases.end() ? JoinPath(bbs_.output_dir, "MAX/Msg/" + lower_name) : it->second;
}

Status E2eDoor::CheckBases() const {
  auto bases = SquishBasesUnder(bbs_.output_dir);
  // Finding nothing counts as a failure; otherwise a wrong directory would pass without any base
  // having been looked at.
  if (bases.empty()) return Status::Invalid("no Squish base found");
  for (const auto& [name, base] : bases) {
    if (Status s = CheckSquishBase(HostFileSystem(), base); !s.ok())
      return Status::Invalid(name + ".sqd: " + s.ToString());
  }
  return Status::Ok();
}

std::map<std::string, Bytes> E2eDoor::LastReadFiles() const {
  std::map<std::string, Bytes> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(bbs_.output_dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string name = it->path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The length test leaves out a file called just ".sql", which has no base name.
    const bool sql = name.size() > 4 && name.compare(name.size() - 4, 4, ".sql") == 0;
    const bool msg_lastread = name.rfind("lastread", 0) == 0;
    if (!sql && !msg_lastread) continue;
    // Squish by base name ("local.sql"); *.MSG by folder ("fidotech/lastread").
    std::string key = sql ? name : it->path().parent_path().filename().string() + "/" + name;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto b = ReadWholeFile(it->path().string());
    out[key] = b.ok() ? *b : Bytes{};
  }
  return out;
}

Bytes E2eDoor::SettingsFile() const {
  auto b = ReadWholeFile(CallerSettingsPath(start_dir_));
  return b.ok() ? *b : Bytes{};
}

std::vector<std::string> E2eDoor::Subjects(const std::string& lower_name) const {
  std::vector<std::string> out;
  auto clock = MakeSystemClock();
  PathMap paths;
  SharedFiles files(HostFileSystem(), paths, *clock);
  plim::SquishBase base(files);
  base.SetMsgPath(SquishBase(lower_name));
  // A nonzero result means the base did not open, and the caller gets an empty list, the same as
  // for a base without messages.
  if (base.OpenMsgBase() != 0) return out;
  base.SeekFirst(1);
  while (base.SeekFound()) {
    // The header has to be read before GetSubj, which gives the subject of the message it loaded.
    base.ReadHeader();
    out.push_back(base.GetSubj());
    base.SeekNext();
  }
  base.CloseMsgBase();
  return out;
}

std::string E2eDoor::Log() const {
  auto b = ReadWholeFile(JoinPath(start_dir_, "plim.log"));
  return b.ok() ? Text(*b) : std::string();
}

std::string E2eDoor::StandardError() const {
  auto b = ReadWholeFile(tmp_.Sub("stderr.txt"));
  return b.ok() ? Text(*b) : std::string();
}

// State shared with the reading thread. `mu` guards `output`; `stop` is atomic because the thread
// tests it without taking the lock.
struct LocalConsolePty::Reader {
  std::atomic<bool> stop{false};
  std::mutex mu;
  std::string output;
  std::thread thread;
};

LocalConsolePty::LocalConsolePty() {
  char name[256] = {};
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (::openpty(&master_, &slave_, name, nullptr, &ws) != 0) {
    // With both descriptors at -1 and no reader, Send does nothing, Output gives an empty string
    // and the destructor has nothing to release.
    master_ = slave_ = -1;
    return;
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  path_ = name;
  // The reader has to exist before its thread starts, since the thread reaches it through this
  // pointer.
  reader_ = new Reader;
  // Reads all the time, so a program writing to the terminal does not block on a full buffer while
  // the test is busy elsewhere.
  reader_->thread = std::thread([this] {
    char buf[4096];
    while (!reader_->stop) {
      struct pollfd p {
        master_, POLLIN, 0
      };
      // The short wait makes the thread look at `stop` regularly, which bounds how long the
      // destructor waits in join.
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) {
        // The pause keeps a lasting read error from turning into a busy loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      std::lock_guard<std::mutex> lock(reader_->mu);
      reader_->output.append(buf, static_cast<std::size_t>(n));
    }
  });
}

LocalConsolePty::~LocalConsolePty() {
  if (reader_) {
    // The order matters: the thread is told to stop and joined before its state is deleted, and
    // the descriptors close only when it can no longer poll them.
    reader_->stop = true;
    reader_->thread.join();
    delete reader_;
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

void LocalConsolePty::Send(const std::string& bytes) {
  if (master_ >= 0 && ::write(master_, bytes.data(), bytes.size()) < 0) return;
}

std::string LocalConsolePty::Output() {
  if (!reader_) return {};
  // The copy is made under the lock, so the thread cannot append while the text is being read.
  std::lock_guard<std::mutex> lock(reader_->mu);
  return reader_->output;
}

}  // namespace plim::test
