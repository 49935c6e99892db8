// Test rig for the upload command: a Session over fakes (clock, console, keyboard) with a
// fixture BBS loaded as the session load would, the real process runner (archivers), the
// start and work directories, and helpers to build reply archives as readers pack them
// and to read the posted messages back through the door's own message-base code.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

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
#include "session/session.h"
#include "session/upload_command.h"
#include "support/exit_code_of.h"
#include "support/fake_connection.h"
#include "support/temp_dir.h"

namespace plim::test {

struct UploadRig {
  TempDir dir;
  FakeClock clock{1766440000};
  Console console;
  QueuedKeyboard keyboard;
  SystemProcessRunner runner;
  std::unique_ptr<Session> session;
  FakeConnection* conn = nullptr;
  BuiltFixture built;
  bool remote = false;

  std::string Path(const std::string& name) const { return JoinPath(dir.path(), name); }
  std::string start() const { return Path("start"); }
  std::string work() const { return Path("work"); }
  std::string outside() const { return Path("o"); }  // where the sysop keeps the archive

  void Build(const std::string& description, bool remote_session = false) {
    setenv("TZ", "UTC", 1);
    tzset();
    remote = remote_session;
    for (const std::string& d : {start(), work(), outside()}) ASSERT_TRUE(MakeDirectories(d).ok());
    auto b = BuildFixtureBbsFromText(description, Path("bbs"), clock);
    ASSERT_TRUE(b.ok()) << b.status().ToString();
    built = *b;
    session = std::make_unique<Session>(SessionServices{clock, HostFileSystem(), console, keyboard, runner},
                                        std::vector<std::string>{}, start());
    Session& s = *session;
    s.config.drives = built.drives;
    s.io.SetLogLocation(PathMap(), start() + "/", "plim.log");
    s.user.com_port = remote ? 1 : 0;
    s.user.local_mode = !remote;
    s.user.node = 2;
    if (remote) {
      auto c = std::make_unique<FakeConnection>();
      conn = c.get();
      s.connection.Set(std::move(c));
      ASSERT_TRUE(s.io.OpenComm());
    }
    LoadFixtureBbs(built, s.bbs, s.io);
    if (::testing::Test::HasFatalFailure()) return;
    s.MakeAreaAndTransfer();
    s.caller_settings.name = "Joe User";
    s.caller_settings.alias = "Jolly Joe";
    s.caller_settings.level = 10;
    s.caller_settings.archiver = 0;
    s.node_control.sysop_level = 100;
    s.work_directory = work();
    s.menu.rootname = "MUFFIN";
    s.archivers.unarchiver_path = FindProgramOnPath(HostFileSystem(), "unzip").value_or("");
    // The door's own files, which no upload may touch.
    ASSERT_TRUE(WriteWholeFile(JoinPath(start(), "plim.ini"), Text("[real]\r\n")).ok());
    ASSERT_TRUE(WriteWholeFile(JoinPath(start(), "plimuser.dat"), Text("users")).ok());
  }

  static Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

  // Packs `files` (name, bytes) with the real zip into outside()/<archive>.
  std::string Zip(const std::string& archive, const std::vector<std::pair<std::string, Bytes>>& files) {
    const std::string src = Path("pack-" + archive);
    EXPECT_TRUE(MakeDirectories(src).ok());
    std::vector<std::string> args{"-q", "-j", JoinPath(outside(), archive)};
    for (const auto& [name, bytes] : files) {
      EXPECT_TRUE(WriteWholeFile(JoinPath(src, name), bytes).ok());
      args.push_back(JoinPath(src, name));
    }
    ProcessResult r =
        runner.Run(FindProgramOnPath(HostFileSystem(), "zip").value_or("zip"), args, RunOptions{});
    EXPECT_TRUE(r.ok());
    return JoinPath(outside(), archive);
  }

  void Type(const std::string& keys) {
    if (remote)
      conn->Type(keys);
    else
      keyboard.Type(keys);
  }
  // Runs the command (a local upload takes `local_file`); the exit code when it ended
  // the process, else -1.
  int Run(const std::string& local_file) {
    Type(local_file + "\r" + "  ");
    return ExitCodeOf([&] { UploadCommand(*session); });
  }
  std::string Log() {
    auto b = ReadWholeFile(JoinPath(start(), "plim.log"));
    return b.ok() ? std::string(b->begin(), b->end()) : std::string();
  }
  std::string Screen() const {
    std::string all;
    for (int y = 1; y <= 25; ++y) all += console.RowText(y) + "\n";
    return all;
  }
};

}  // namespace plim::test
