// A DoorIo over fakes: a recording connection, a console buffer, a queued keyboard and a
// fake clock. Remote() rigs a caller on port 1 with the port open; Local() a sysop session.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/process_end.h"
#include "support/exit_code_of.h"
#include "support/fake_connection.h"
#include "support/temp_dir.h"
#include "terminal/door_io.h"

namespace plim::test {

struct IoRig {
  explicit IoRig(bool remote = true, Emulation emulation = Emulation::kAnsi) {
    setenv("TZ", "UTC", 1);
    tzset();
    user.com_port = remote ? 1 : 0;
    user.local_mode = !remote;
    user.emulation = emulation;
    io = std::make_unique<DoorIo>(user, conn, console, keyboard, clock, HostFileSystem());
    // The logs of the rig's door stay in its own directory, not the test's current one.
    io->SetLogLocation(PathMap(), log_dir.path() + "/", "plim.log");
    if (remote) {
      EXPECT_TRUE(io->OpenComm());
    }
  }

  TempDir log_dir;
  DoorUser user;
  FakeConnection conn;
  Console console;
  QueuedKeyboard keyboard;
  FakeClock clock{1700000000};  // 2023-11-14 22:13:20 UTC
  std::unique_ptr<DoorIo> io;
};

}  // namespace plim::test
