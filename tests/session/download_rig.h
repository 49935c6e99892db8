// Test rig for the download command: a Session over fakes (clock, console, keyboard, a
// recording process runner) with a fixture BBS loaded as the session load would, the work
// and local download directories, and the caller's answers typed in advance (remote: on a
// fake connection whose output is collected; local: on the sysop's keyboard).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "bbsdata/bbs_fixture.h"
#include "bbsdata/bbs_source.h"
#include "fixture/fixture_builder.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/process_end.h"
#include "session/download_command.h"
#include "session/session.h"
#include "support/exit_code_of.h"
#include "support/fake_connection.h"
#include "support/recording_process_runner.h"
#include "support/temp_dir.h"

namespace plim::test {

struct DownloadRig {
  TempDir dir;
  FakeClock clock{1700000000};
  Console console;
  QueuedKeyboard keyboard;
  RecordingProcessRunner runner;
  SystemProcessRunner system_runner;  // used when Build is told to run real programs
  std::unique_ptr<Session> session;
  FakeConnection* conn = nullptr;  // owned by the session's slot (remote rigs)
  BuiltFixture built;
  bool remote = true;

  std::string Path(const std::string& name) const { return JoinPath(dir.path(), name); }
  std::string work() const { return Path("work"); }
  std::string start() const { return Path("start"); }
  std::string downloads() const { return Path("downloads"); }

  void Build(const std::string& description, bool remote_session = true, bool real_programs = false) {
    setenv("TZ", "UTC", 1);
    tzset();
    remote = remote_session;
    for (const std::string& d : {work(), start(), downloads()}) ASSERT_TRUE(MakeDirectories(d).ok());
    auto b = BuildFixtureBbsFromText(description, Path("bbs"), clock);
    ASSERT_TRUE(b.ok()) << b.status().ToString();
    built = *b;
    session =
        std::make_unique<Session>(SessionServices{clock, HostFileSystem(), console, keyboard,
                                                  real_programs ? static_cast<ProcessRunner&>(system_runner)
                                                                : static_cast<ProcessRunner&>(runner)},
                                  std::vector<std::string>{}, start());
    Session& s = *session;
    s.config.drives = built.drives;
    s.config.dst_path = downloads();
    s.io.SetLogLocation(PathMap(), start() + "/", "plim.log");
    s.user.com_port = remote ? 1 : 0;
    s.user.local_mode = !remote;
    s.user.bbs_name = "Muffin Test BBS";
    s.user.sysop_name = "Sam Sysop";
    if (remote) {
      auto c = std::make_unique<FakeConnection>();
      conn = c.get();
      s.connection.Set(std::move(c));
      ASSERT_TRUE(s.io.OpenComm());
    }
    LoadFixtureBbs(built, s.bbs, s.io);
    if (::testing::Test::HasFatalFailure()) return;
    s.MakeAreaAndTransfer();
    s.area().OpenArea(1);
    s.caller_settings.name = "Joe User";
    s.caller_settings.alias = "Joe";
    s.caller_settings.level = 10;
    s.caller_settings.archiver = 0;
    s.caller_settings.protocol = 0;
    s.node_control.sysop_level = 100;
    s.work_directory = work();
    s.transfer().set_node_directory(work());
    s.menu.rootname = "MUFFIN";
    s.menu.packet_file_name = "MUFFIN.QWK";
    // A packing program that exists (the recording runner never starts it).
    s.archivers.archiver_path = FakeArchiver();
    ASSERT_TRUE(WriteWholeFile(s.archivers.archiver_path, Bytes{'#', '!'}).ok());
  }
  std::string FakeArchiver() const { return Path("fake-zip"); }

  void Type(const std::string& keys) {
    if (remote)
      conn->Type(keys);
    else
      keyboard.Type(keys);
  }
  // What the caller was sent since the last call (remote rigs).
  std::string Output() { return conn ? conn->TakeOutput() : std::string(); }
  std::string Log() {
    auto b = ReadWholeFile(JoinPath(start(), "plim.log"));
    return b.ok() ? std::string(b->begin(), b->end()) : std::string();
  }
  std::uint32_t LastRead(int n) {
    session->area().OpenArea(static_cast<std::int16_t>(n));
    return session->area().GetCallerLastRead();
  }
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& e : FindFiles(work(), "*")) names.push_back(e.name);
    return names;
  }
  // The archiver run makes the archive (an empty file) unless told otherwise.
  void ArchiverMakesArchive(const std::string& name = "MUFFIN.QWK") {
    runner.on_run = [this, name](const RecordedCommand&) {
      (void)WriteWholeFile(JoinPath(work(), name), Bytes{'P', 'K'});
    };
  }
  // Runs the command; the exit code when it ended the process, else -1.
  int Run(bool all_bases, const SendFileFunction& send) {
    return ExitCodeOf([&] { DownloadCommand(*session, all_bases, send ? send : SessionSendFile(*session)); });
  }
};

}  // namespace plim::test
