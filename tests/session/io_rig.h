// A DoorIo for the session tests over a given connection, a console buffer, a queued
// keyboard and a fake clock. Remote rigs have the port open on COM1.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "doorenv/node_control.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/process_end.h"
#include "support/exit_code_of.h"
#include "terminal/door_io.h"

namespace plim::test {

struct SessionIoRig {
  SessionIoRig(Connection& line, bool remote, Emulation emulation = Emulation::kAnsi) {
    setenv("TZ", "UTC", 1);
    tzset();
    user.com_port = remote ? 1 : 0;
    user.local_mode = !remote;
    user.emulation = emulation;
    io = std::make_unique<DoorIo>(user, line, console, keyboard, clock, HostFileSystem());
    if (remote) {
      EXPECT_TRUE(io->OpenComm());
    }
    node.sysop_first_name = "Sam";
    node.sysop_last_name = "Sysop";
  }
  DoorUser user;
  Console console;
  QueuedKeyboard keyboard;
  FakeClock clock{1700000000};
  NodeControl node;
  std::unique_ptr<DoorIo> io;
};

}  // namespace plim::test
