// End to end, the sysop's side: every start-up failure leaves one door-log line that names
// the file, the host path and the fix (and standard error has it when the caller is not
// on it); the log tells the nodes apart and says how each session ended; a caller's
// changed settings survive a hang-up; plim-check exits non-zero for what the door would
// stop on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "doorenv/caller_settings.h"
#include "e2e/e2e_rig.h"
#include "e2e/e2e_text.h"
#include "platform/byte_codec.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/process.h"

namespace plim::test {
namespace {

using std::chrono::seconds;

std::string DoorSysText(const std::string& node, const std::string& level,
                        const std::string& port = "COM1:") {
  const std::vector<std::string> lines = {
      port,         "38400",       "8",        node,       "38400", "Y",   "Y", "Y",        "Y",
      "Jim Caller", "Muffin Town", "555-0123", "555-0123", "",      level, "1", "12/22/26", "3600",
      "60",         "GR",          "24",       "Y",        "",      "",    "",  "1"};
  std::string t;
  for (const auto& l : lines) t += l + "\r\n";
  return t;
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteWholeFile(path, Bytes(text.begin(), text.end())).ok();
}

// The line of the log that holds `text`, or empty.
std::string LogLineWith(const std::string& log, const std::string& text) {
  const std::size_t at = log.find(text);
  if (at == std::string::npos) return {};
  const std::size_t begin = log.rfind('\n', at);
  const std::size_t end = log.find('\r', at);
  return log.substr(begin == std::string::npos ? 0 : begin + 1,
                    end - (begin == std::string::npos ? 0 : begin + 1));
}

struct FailureCase {
  const char* name;
  int exit_code;
  std::vector<std::string> expected;  // each in the one log line
  bool error_log;                     // ERROR.LOG gets a block too
};

// Each usual mistake of a set-up, on a door32 socket session (standard error is the
// sysop's there) and with the caller on standard input/output (it is the caller's line).
class StartupFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  // Makes the mistake named by the case in a door built from `setup`.
  void Break(E2eDoor& door) {
    const std::string name = GetParam().name;
    if (name == "DropFileMissing") door.UseDropFile(door.Path("run/tmp/node01/Door.Sys"));
    if (name == "NodeFileMissing") {
      ASSERT_TRUE(RemoveFile(JoinPath(door.start_dir(), "NODE1.CTL")).ok());
    }
    if (name == "WorkDirectoryMissing") {
      ASSERT_TRUE(RemoveTree(JoinPath(door.start_dir(), "work")).ok());
    }
    if (name == "SocketNotOpen") {
      const std::string path = door.Path("door32.sys");
      ASSERT_TRUE(WriteText(path, "2\n9\n38400\nMaximus\n1\nJim Caller\nJim Caller\n10\n60\nANSI\n1\n"));
      door.UseDropFile(path);
    }
    if (name == "Node256" || name == "LevelTooBig") {
      const std::string path = door.Path("Door.Sys");
      ASSERT_TRUE(WriteText(path, name == "Node256" ? DoorSysText("256", "10") : DoorSysText("1", "99999")));
      door.UseDropFile(path);
    }
  }
};

INSTANTIATE_TEST_SUITE_P(
    Mistakes, StartupFailureTest,
    ::testing::Values(
        FailureCase{"DropFileMissing",
                    2,
                    {"Unable To Open ", "/run/tmp/node01/Door.Sys!", "host path ", "/D="},
                    true},
        FailureCase{
            "NodeFileMissing", 6, {"NODE1.CTL NOT FOUND", "host path ", "plim-nodectl --node=1"}, true},
        FailureCase{"WorkDirectoryMissing",
                    6,
                    {"No work directory - create one: WorkDirectory=", "/work", "mkdir"},
                    false},
        FailureCase{"Node256", 1, {"node \"256\" is not a node number 1-255"}, true},
        FailureCase{
            "LevelTooBig", 1, {"DOOR.SYS line 15: security level \"99999\" is not a level 0-65535"}, true},
        FailureCase{
            "SocketNotOpen",
            1,
            {"The caller's socket 9 named by ", "door32.sys is not an open socket", "not close-on-exec"},
            true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(StartupFailureTest, OneLogLineWithThePathAndTheFix) {
  for (bool socket : {false, true}) {
    SCOPED_TRACE(socket ? "door32 socket" : "stdio");
    // A DOOR32.SYS naming a socket is a socket session: its standard streams are the BBS's.
    if (!socket && std::string(GetParam().name) == "SocketNotOpen") continue;
    DoorSetup setup;
    setup.capture_stderr = socket;
    // Node, level and a missing drop file are about DOOR.SYS; the rest fail either way.
    const std::string name = GetParam().name;
    const bool door_sys_case =
        name == "DropFileMissing" || name == "Node256" || name == "LevelTooBig" || name == "SocketNotOpen";
    setup.drop = socket && !door_sys_case ? DropKind::kDoor32Socket : DropKind::kDoorSys;
    if (socket && door_sys_case) setup.capture_stderr = true;
    E2eDoor door(setup);
    ASSERT_TRUE(door.ok()) << door.error();
    Break(door);
    ASSERT_TRUE(door.Start());
    // The work directory and the archivers are checked after the terminal detection.
    if (name == "WorkDirectoryMissing") {
      for (int probe = 0; probe < 2 && door.caller().Expect("\x1b[6n"); ++probe)
        door.caller().Send("\x1b[25;80R");
    }
    door.caller().Drain(std::chrono::milliseconds(300));
    EXPECT_EQ(door.caller().Wait(seconds(20)), GetParam().exit_code) << Printable(door.caller().output());
    const std::string log = door.Log();
    const std::string line = LogLineWith(log, GetParam().expected.front());
    ASSERT_FALSE(line.empty()) << log;
    EXPECT_NE(line.find("PLIM [1] "), std::string::npos) << line;
    for (const std::string& piece : GetParam().expected)
      EXPECT_NE(line.find(piece), std::string::npos) << line;
    EXPECT_NE(log.find("END "), std::string::npos) << log;
    EXPECT_NE(log.find("(exit code " + std::to_string(GetParam().exit_code) + ")"), std::string::npos) << log;
    EXPECT_EQ(PathExistsOnDisk(JoinPath(door.start_dir(), "ERROR.LOG")) ||
                  PathExistsOnDisk(JoinPath(door.start_dir(), "error.log")),
              GetParam().error_log);
    // Never on the caller's screen; on standard error when that is the sysop's.
    EXPECT_EQ(door.caller().output().find(GetParam().expected.front()), std::string::npos);
    if (setup.capture_stderr) {
      const std::string err = door.StandardError();
      EXPECT_EQ(err.rfind("plim: ", 0), 0u) << err;
      EXPECT_NE(err.find(GetParam().expected.front()), std::string::npos) << err;
    }
  }
}

// A start directory the door cannot write loses plim.log and plimuser.dat: said at start-up
// on standard error (the log cannot be written) while the session goes on.
TEST(StartupReports, UnwritableStartDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the door as another user";
  if (!PathExistsOnDisk("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv missing";
  DoorSetup setup;
  setup.drop = DropKind::kDoor32Socket;
  setup.capture_stderr = true;
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  // The door runs as nobody: the work directory is its own, the start directory not.
  ASSERT_EQ(::chmod(door.Path("").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(door.start_dir().c_str(), 0755), 0);
  ASSERT_EQ(std::system(("chown -R nobody " + JoinPath(door.start_dir(), "work") + " && chmod -R a+rX " +
                         door.Path("") + " && chmod a+r " + door.start_dir() + "/*")
                            .c_str()),
            0);
  ScriptedCaller& caller = door.caller();
  CallerOptions o;
  o.working_dir = door.start_dir();
  o.socket_fd_in_child = setup.door32_handle;
  o.socket_only = true;
  o.stderr_path = door.Path("stderr.txt");
  ASSERT_TRUE(caller.Start("/usr/bin/setpriv",
                           {"--reuid=nobody", "--regid=nogroup", "--clear-groups", BuildProgram("plim"),
                            "/D=" + JoinPath(door.start_dir(), "DOOR32.SYS")},
                           o));
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(caller.output());
  caller.Send("Q");
  EXPECT_EQ(caller.Wait(), 0);
  EXPECT_NE(door.StandardError().find("plim: The start directory " + door.start_dir() + " cannot be written"),
            std::string::npos)
      << door.StandardError();
}

// The log serves a multi-node board: every line says the node, the first names the caller
// and the drop file, the last how the session ended and with which exit code.
TEST(SessionLog, FirstAndLastLinesOfEachWayToEnd) {
  struct Case {
    const char* name;
    int exit_code;
    const char* last;
  } cases[] = {{"quit", 0, "END normal (exit code 0)"},
               {"hangup", 3, "END carrier lost (exit code 3)"},
               {"sighup", 3, "END SIGHUP from the BBS (exit code 3)"},
               {"sigterm", 3, "END SIGTERM from the BBS (exit code 3)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    E2eDoor door(DoorSetup{});
    ASSERT_TRUE(door.ok()) << door.error();
    ASSERT_TRUE(door.Start());
    ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
    const std::string name = c.name;
    if (name == "quit") door.caller().Send("Q");
    if (name == "hangup") door.caller().Hangup();
    if (name == "sighup") door.caller().Signal(SIGHUP);
    if (name == "sigterm") door.caller().Signal(SIGTERM);
    EXPECT_EQ(door.caller().Wait(), c.exit_code);
    const std::string log = door.Log();
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < log.size();) {
      std::size_t end = log.find("\r\n", at);
      if (end == std::string::npos) end = log.size();
      lines.push_back(log.substr(at, end - at));
      at = end + 2;
    }
    ASSERT_GE(lines.size(), 3u) << log;
    for (const std::string& l : lines) EXPECT_NE(l.find(" PLIM [1] "), std::string::npos) << l;
    EXPECT_NE(lines.front().find("BEGIN Jim Caller, drop file " + JoinPath(door.start_dir(), "DOOR.SYS")),
              std::string::npos)
        << lines.front();
    EXPECT_NE(lines.back().find(c.last), std::string::npos) << log;
  }
}

// Settings are written when the configuration menu comes back after a change: a caller
// who changed his protocol and hung up finds it next call; one who changed nothing leaves
// plimuser.dat as it was, byte for byte.
TEST(CallerSettings, ChangeKeptAfterAHangupInTheConfigurationMenu) {
  for (bool change : {true, false}) {
    SCOPED_TRACE(change ? "changed" : "unchanged");
    E2eDoor door(DoorSetup{});
    ASSERT_TRUE(door.ok()) << door.error();
    const Bytes before = door.SettingsFile();
    ASSERT_TRUE(door.Start());
    ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
    door.caller().Send("C");
    ASSERT_TRUE(door.caller().Expect("Configure Command: ")) << Printable(door.caller().Unread());
    if (change) {
      door.caller().Send("S");
      ASSERT_TRUE(door.caller().Expect("Modem")) << Printable(door.caller().Unread());
      door.caller().Send("Y");
      ASSERT_TRUE(door.caller().Expect("Configure Command: ")) << Printable(door.caller().Unread());
    }
    door.caller().Hangup();
    EXPECT_EQ(door.caller().Wait(), 3);
    const Bytes after = door.SettingsFile();
    if (!change) {
      EXPECT_EQ(after, before);
      continue;
    }
    ASSERT_GE(after.size(), kUserSettingsSize);
    EXPECT_EQ(DecodeUserSettings(after.data()).protocol, 2);  // Ymodem
    EXPECT_TRUE(DecodeUserSettings(after.data()).IsTagged(1));
  }
}

// plim-check's exit code and output for a door installation.
struct CheckRun {
  int exit_code = -1;
  std::string output;
};

CheckRun RunCheck(const E2eDoor& door, const std::string& ini, const std::string& more,
                  const std::string& as = "") {
  const std::string out = door.Path("check.txt");
  const std::string cmd = "cd " + door.start_dir() + " && env -u MAX_INSTALL_PATH -u MAXIMUS " + as +
                          BuildProgram("plim-check") + " --ini " + ini + " " + more + " >" + out + " 2>&1";
  const int rc = std::system(cmd.c_str());
  CheckRun r;
  r.exit_code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  auto text = ReadWholeFile(out);
  if (text.ok()) r.output.assign(text->begin(), text->end());
  return r;
}

// plim-check says non-zero, one "!!" line each, for everything the door would stop on.
TEST(PlimCheck, ExitsNonZeroForEachThingTheDoorWouldStopOn) {
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  const std::string ini = JoinPath(door.start_dir(), "plim.ini");
  CheckRun good = RunCheck(door, ini, "--node 1");
  EXPECT_EQ(good.exit_code, 0) << good.output;
  EXPECT_EQ(good.output.find("!!"), std::string::npos) << good.output;
  EXPECT_NE(good.output.find("Work directory    : "), std::string::npos) << good.output;

  CheckRun no_node = RunCheck(door, ini, "--node 2");
  EXPECT_EQ(no_node.exit_code, 1) << no_node.output;
  EXPECT_NE(no_node.output.find(
                "NODE2.CTL not found: the door ends with exit code 6 - write it with plim-nodectl --node=2"),
            std::string::npos)
      << no_node.output;

  auto text = ReadWholeFile(ini);
  ASSERT_TRUE(text.ok());
  std::string broken(text->begin(), text->end());
  const std::string good_ini(text->begin(), text->end());
  broken.replace(broken.find("zipcompress=7z"), 14, "zipcompress=no-such-zip");
  ASSERT_TRUE(WriteText(ini, broken));
  CheckRun no_zip = RunCheck(door, ini, "");
  ASSERT_TRUE(WriteText(ini, good_ini));
  EXPECT_EQ(no_zip.exit_code, 1) << no_zip.output;
  EXPECT_NE(no_zip.output.find("!! zipcompress=no-such-zip: no such program on PATH"), std::string::npos)
      << no_zip.output;

  // A program named by a long path is looked up whole, as the door runs it.
  auto seven_zip = FindProgramOnPath(HostFileSystem(), "7z");
  ASSERT_TRUE(seven_zip.has_value());
  const std::string long_dir = JoinPath(door.start_dir(), "archivers-installed-by-the-sysop");
  ASSERT_TRUE(MakeDirectories(long_dir).ok());
  const std::string long_path = JoinPath(long_dir, "7z");
  ASSERT_EQ(::symlink(seven_zip->c_str(), long_path.c_str()), 0);
  std::string long_ini = good_ini;
  long_ini.replace(long_ini.find("zipcompress=7z"), 14, "zipcompress=" + long_path);
  ASSERT_TRUE(WriteText(ini, long_ini));
  CheckRun long_zip = RunCheck(door, ini, "");
  ASSERT_TRUE(WriteText(ini, good_ini));
  EXPECT_NE(long_zip.output.find(": " + long_path + " -> "), std::string::npos) << long_zip.output;
  EXPECT_EQ(long_zip.output.find("!! zipcompress"), std::string::npos) << long_zip.output;

  ASSERT_TRUE(RemoveTree(JoinPath(door.start_dir(), "work")).ok());
  CheckRun no_work = RunCheck(door, ini, "");
  EXPECT_EQ(no_work.exit_code, 1) << no_work.output;
  EXPECT_NE(no_work.output.find("!! WorkDirectory=" + JoinPath(door.start_dir(), "work")), std::string::npos)
      << no_work.output;
  EXPECT_NE(no_work.output.find("does not exist: the door ends with exit code 6 - mkdir it"),
            std::string::npos);
  ASSERT_TRUE(MakeDirectories(JoinPath(door.start_dir(), "work")).ok());

  // A start directory the door's user cannot write (checked as that user).
  if (::geteuid() == 0 && PathExistsOnDisk("/usr/bin/setpriv")) {
    ASSERT_EQ(std::system(("chmod -R a+rX " + door.Path("") + " && chown -R nobody " +
                           JoinPath(door.start_dir(), "work"))
                              .c_str()),
              0);
    CheckRun read_only =
        RunCheck(door, ini, "", "/usr/bin/setpriv --reuid=nobody --regid=nogroup --clear-groups ");
    EXPECT_EQ(read_only.exit_code, 1) << read_only.output;
    EXPECT_NE(read_only.output.find("!! start directory " + door.start_dir() + " cannot be written"),
              std::string::npos)
        << read_only.output;
  }
}

}  // namespace
}  // namespace plim::test
