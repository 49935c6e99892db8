// Session: the door's state for one run, created by main (or a test) and passed by
// reference to every command. It owns the door configuration, the caller (DoorUser), the
// node control record, the caller's line (a slot that start-up fills once the drop file
// has chosen the connection), the door I/O object, the BBS data with the one open area,
// the caller's saved settings and the session values of the main menu. It does not own the
// outside services (clock, file system, console, keyboard, process runner): main builds the real ones,
// tests pass fakes.
//
// Life of a session: construct -> MainMenu (session/main_menu.h), which runs LoadSession
// (plim.ini, StartDoor, the BBS files, the caller's settings), the archiver check, the
// work-directory check and the menu loop.
//
// Directories: the door never changes its current directory. start_directory is the
// current directory at start (host path); work_directory is the WorkDirectory setting as
// written (a door path) and WorkDirectoryHost() is where packets are built; commands build
// host paths from them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bbsdata/access_control.h"
#include "bbsdata/bbs_data.h"
#include "bbsdata/bbs_diagnostics.h"
#include "bbsdata/bbs_source.h"
#include "bbsdata/message_base_factory.h"
#include "bbsdata/open_area.h"
#include "common/shared_file.h"
#include "config/connection_config.h"
#include "config/door_config.h"
#include "doorenv/caller_settings.h"
#include "doorenv/line_choice.h"
#include "doorenv/node_control.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "session/connection_slot.h"
#include "session/debug_trace.h"
#include "session/external_programs.h"
#include "session/session_runner.h"
#include "terminal/door_io.h"
#include "terminal/door_user.h"
#include "transfer/door_transfer_io.h"
#include "transfer/file_transfer.h"

namespace plim {

enum class PacketKind { kQwk, kBlueWave };

// The door's identity texts (banner, log tag "PLIM", chat banner).
inline constexpr const char kProgramName[] = "Plim";
inline constexpr const char kProgramDescription[] = "BlueWave/QWK Door - Linux";
inline constexpr const char kProgramNotice[] = "Offline mail for Maximus BBS systems";

// The outside services a session uses; none is owned.
struct SessionServices {
  Clock& clock;
  FileSystem& file_system;  // every file the door opens, lists or removes
  Console& console;         // the sysop's local screen (main attaches the renderer)
  Keyboard& keyboard;       // the sysop's keyboard (main: terminal keyboard or a slot)
  ProcessRunner& runner;    // starts programs (archivers, driver, shell) as they are
};

// The main menu's values: the packet kind and limit the caller works with, the packet's
// name of this menu pass (NamePacket) and what the last command asked of the menu loop.
struct SessionMenu {
  PacketKind packet_kind = PacketKind::kQwk;
  std::int16_t packet_limit = 500;
  std::string rootname;          // max 20
  std::string packet_file_name;  // max 20
  bool all_bases = false;
  bool logoff_after_download = false;
  bool quit_requested = false;
};

// The caller's packing and unpacking programs (CheckArchivers looks them up along PATH).
struct ArchiverPaths {
  std::string archiver_path;    // full path; empty when the program is missing
  std::string unarchiver_path;  // full path; empty when the program is missing
};

// Where the session load found the BBS and the caller.
struct SessionOrigin {
  std::unique_ptr<BbsSource> bbs_source;  // where the BBS files were found
  bool host_toml = false;                 // the BBS is the TOML-configured Linux release
  std::string drop_file;                  // host path of the drop file read at start-up; empty when none
};

class Session;

// What main sets before the session runs.
struct MainHooks {
  // Called once the command line has said whether the session is local or remote (before
  // anything is shown), so the sysop's screen and keyboard can be attached.
  std::function<void(Session&)> line_chosen;
  // What the sysop's shell needs of the sysop's terminal.
  LocalTerminalHooks local_terminal;
  // On when the door was not started from a terminal: the usage screen (a bad or empty
  // command line) is then printed as text on standard output and ends at once, instead of
  // waiting for a key nobody can press.
  bool usage_as_text = false;
};

class Session {
 public:
  // `args`: the command line without the program name (ParseCommandLine reads it).
  // `start_directory`: the host directory the door was started in (plim.ini, NODE<n>.CTL,
  // plimuser.dat, qwk.inf and debug.txt live there).
  Session(SessionServices services, std::vector<std::string> args, std::string start_directory);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ---- outside services ----
  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  FileSystem& file_system() const { return fs_; }
  Console& console() { return console_; }
  Keyboard& keyboard() { return keyboard_; }
  // Runs a program as it is (no line hand-over): archivers packing in the work directory.
  ProcessRunner& plain_runner() { return plain_runner_; }
  // Runs a program for the caller's session: the line is released before and taken back
  // after, and the time it took is charged (RunProgram of the door).
  ProcessRunner& session_runner() { return session_runner_; }
  const std::vector<std::string>& args() const { return args_; }

  // ---- the door's own state ----
  DoorConfig config;
  ConnectionConfig connection_config;
  DoorUser user;
  NodeControl node_control;
  LineChoice line;
  ConnectionSlot connection;  // the caller's line; a local "none" until start-up sets it
  DoorIo io;

  BbsData bbs;
  SharedFiles files;  // the shared-file layer over config.drives
  StandardBaseFactory base_factory;
  // The one open message area; exists from the session load on.
  CurrentArea& area() { return *area_; }
  bool has_area() const { return area_ != nullptr; }

  UserSettings caller_settings;  // CallerSettings: loaded at session load, saved at Q
  UserSettings saved_settings;   // the record as plimuser.dat holds it (after load or save)
  std::string start_directory;   // host path
  std::string work_directory;    // door path as configured
  std::uint16_t sysop_level = 0;
  DebugTrace debug_trace;  // debug.txt, open only in debug mode

  SessionMenu menu;         // the main menu's values (the menu and its commands)
  ArchiverPaths archivers;  // found by CheckArchivers
  SessionOrigin origin;     // what the session load found
  MainHooks from_main;      // set by main before the session runs

  // The transfer entry points (SendFile, ReceiveFiles); exist from the session load on.
  FileTransfer& transfer() { return *transfer_; }
  bool has_transfer() const { return transfer_ != nullptr; }

  // ---- helpers the commands share ----
  // The WorkDirectory setting as a host path (drive mapping and case resolved).
  std::string WorkBaseHost() const;
  // Where packets are built and replies unpacked: the node's own directory chosen at
  // start-up (UseNodeWorkDirectory), else WorkBaseHost().
  std::string WorkDirectoryHost() const;
  // Makes WorkBaseHost()/node<N> this session's work directory, creating it when missing.
  // The nodes of a BBS share the start directory and plim.ini, and a download empties its
  // work directory, so two nodes must never build in the same one. False when it cannot
  // be made, or when it (or "bad" or the upload directory inside it) is a symbolic link,
  // which is logged: the door empties these, and never through a link.
  bool UseNodeWorkDirectory();
  // A file of the start directory.
  std::string StartPath(const std::string& name) const;
  // The caller as HasAccess sees them: names from the settings, the BBS's key set,
  // privileged when the settings level is the node's sysop level.
  CallerAccess Caller() const;
  // HasAccess with the caller's settings level (the level the BBS gave this session).
  bool CallerHasAccess(std::uint16_t area_number);
  // The BBS-data diagnostics: the door log, the Debug flag, debug.txt.
  BbsDiagnostics Diagnostics();
  // Builds the area and transfer objects once plim.ini and the BBS files are read
  // (LoadSession calls it).
  void MakeAreaAndTransfer();

 private:
  Clock& clock_;
  FileSystem& fs_;
  Console& console_;
  Keyboard& keyboard_;
  ProcessRunner& plain_runner_;
  std::vector<std::string> args_;
  SessionProgramRunner session_runner_;
  DoorTransferIo transfer_io_;
  std::unique_ptr<CurrentArea> area_;
  std::unique_ptr<FileTransfer> transfer_;
  std::string node_work_host_;  // set by UseNodeWorkDirectory
};

}  // namespace plim
