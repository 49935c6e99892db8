// E2eDoor: one door installation for an end-to-end test, as a BBS node sets it up: a BBS
// written by the fixture builder, plim.ini, NODE<n>.CTL, the caller's plimuser.dat record
// and a drop file of the chosen kind in the door's start directory. Start() runs the real
// `plim` binary of the build tree with a ScriptedCaller on its line; helpers answer the
// terminal probes, run lrzsz on the caller's side and check the bases afterwards.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "fixture/fixture_builder.h"
#include "platform/byte_codec.h"
#include "platform/status.h"
#include "support/scripted_caller.h"
#include "support/temp_dir.h"

namespace plim::test {

enum class DropKind { kDoorSys, kDorinfo, kMxUser, kDoor32Socket, kDoor32Stdio, kLocalDoorSys };

// The BBS every test uses unless it brings its own: two Squish areas and one *.MSG area the
// caller may read, a private letter for him, and a sysop area he may not read.
extern const char kE2eBbs[];

// A fixture description whose first line is its layout, in the TOML form of the current
// Linux release instead (always the Linux layout).
inline std::string TomlForm(const std::string& description) {
  return "form toml\n" + description.substr(description.find('\n') + 1);
}

struct DoorSetup {
  std::string bbs = kE2eBbs;
  DropKind drop = DropKind::kDoorSys;
  int node = 1;
  bool node_file = true;  // write NODE<n>.CTL
  std::vector<int> tagged{1, 2, 3};
  int protocol = 0;       // 0 Zmodem, 1 Xmodem(-1k), 2 Ymodem
  int archiver = 0;       // 0 ZIP
  bool qwk = true;        // QWK (qwktype=FALSE) or BlueWave (qwktype=TRUE)
  bool qwke = true;       // the caller's Extended QWK switch
  std::string extra_ini;  // more plim.ini lines
  int door32_handle = 5;  // the DOOR32.SYS socket descriptor
  // The caller's plimuser.dat record (none when settings_record is false); the BBS's
  // last-user record in `bbs` names the caller of a remote session.
  bool settings_record = true;
  std::string caller_name = "Jim Caller", caller_alias = "Jim";
  int level = 10;                                 // the caller's level in DOOR.SYS and plimuser.dat
  bool bulletins = false;                         // the caller wants all four bulletins
  std::string node_bbs_name = "Muffin Test BBS";  // NODE<n>.CTL's BBS name ("The_BBS": none)
  bool capture_stderr = false;                    // the door's standard error goes to StandardError()
  bool utf8_terminal = false;                     // ReachMainMenu answers the UTF-8 probe as a UTF-8 terminal
  int screen_rows = 25;                           // the size ReachMainMenu's cursor reports give
  int screen_columns = 80;
};

class E2eDoor {
 public:
  // Builds everything under a fresh temporary directory; ok() tells whether it worked.
  explicit E2eDoor(const DoorSetup& setup);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const DoorSetup& setup() const { return setup_; }
  const std::string& start_dir() const { return start_dir_; }
  std::string Path(const std::string& name) const { return tmp_.Sub(name); }
  const BuiltFixture& bbs() const { return bbs_; }

  // Names a drop file written elsewhere (by the BBS) instead of the one in the start
  // directory; the switch is /D= for DOOR.SYS and DOOR32.SYS kinds.
  void UseDropFile(const std::string& path) { drop_override_ = path; }

  // Runs build/plim with the drop-file switch (plus `more_args`) and the caller on `line`.
  bool Start(CallerLine line = CallerLine::kSocketPair, const std::vector<std::string>& more_args = {});
  ScriptedCaller& caller() { return caller_; }

  // Waits for the ANSI cursor probes and answers them with cursor reports of 25 rows and the
  // UTF-8 probe as the setup's terminal would (true), or lets them pass unanswered (false);
  // then waits for "Command: " of the main menu.
  bool ReachMainMenu(bool answer_probe = true);

  // Runs `argv` (rz, sz, ...) in `cwd` with the caller's line as its standard input and
  // output; its exit code (128 + signal when killed). Output the door sends afterwards is
  // read on by the scripted caller as usual.
  int RunOnLine(const std::vector<std::string>& argv, const std::string& cwd, int timeout_seconds = 60);
  // Same over a telnet relay: IAC bytes from the door are undoubled for the program and
  // 0xFF bytes from the program doubled towards the door.
  int RunOnTelnetLine(const std::vector<std::string>& argv, const std::string& cwd, int timeout_seconds = 60);

  // The host path of a Squish base of the BBS by area name in lower case ("local").
  std::string SquishBase(const std::string& lower_name) const;
  // Every Squish base of the BBS consistent (CheckSquishBase); the first failure otherwise.
  Status CheckBases() const;
  // Last-read files of the BBS (Squish .sql and *.MSG lastread), by path.
  std::map<std::string, Bytes> LastReadFiles() const;
  // The caller's record in plimuser.dat as it is on disk now (empty when missing).
  Bytes SettingsFile() const;
  // Subjects of the messages in a Squish base, in order.
  std::vector<std::string> Subjects(const std::string& lower_name) const;
  // The door log.
  std::string Log() const;
  // What the door wrote on its standard error (with capture_stderr).
  std::string StandardError() const;

 private:
  Status Build();
  std::string DropSwitch() const;

  DoorSetup setup_;
  TempDir tmp_;
  std::string start_dir_;
  BuiltFixture bbs_;
  ScriptedCaller caller_;
  std::string error_;
  std::string drop_override_;
};

// A PTY standing for the sysop's local console in a remote session (plim.ini
// LocalConsole=<path()>): what the door renders there is read and kept by a thread; Send
// types on the sysop's keyboard.
class LocalConsolePty {
 public:
  LocalConsolePty();
  ~LocalConsolePty();
  LocalConsolePty(const LocalConsolePty&) = delete;
  LocalConsolePty& operator=(const LocalConsolePty&) = delete;
  bool ok() const { return master_ >= 0; }
  const std::string& path() const { return path_; }
  void Send(const std::string& bytes);
  // Bytes rendered so far.
  std::string Output();

 private:
  struct Reader;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  Reader* reader_ = nullptr;
};

// The program of the build tree (PLIM_BUILD_DIR) named `name` ("plim", "plim-nodectl").
std::string BuildProgram(const std::string& name);
// True when `program` is on PATH.
bool HaveProgram(const std::string& program);
// The names of the files in `dir` (not recursive), sorted.
std::vector<std::string> FileNames(const std::string& dir);

}  // namespace plim::test
