// The start-up's early ends on the real DoorIo: the failure reaches the sysop's console
// and ERROR.LOG and the process ends with the failure's exit code.
#include "doorenv/door_io_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "doorenv/exit_codes.h"
#include "platform/connection.h"
#include "platform/console.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/process_end.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

class DoorIoScreenTest : public ::testing::Test {
 protected:
  DoorIoScreenTest()
      : connection_(MakeNoConnection()),
        io_(user_, *connection_, console_, keyboard_, clock_, HostFileSystem()) {
    user_.local_mode = true;
    io_.SetLogLocation(paths_, dir_.path() + "/", "plim.log");
  }
  bool ConsoleShows(const std::string& text) const {
    for (int row = 1; row <= 25; ++row)
      if (console_.RowText(row).find(text) != std::string::npos) return true;
    return false;
  }

  test::TempDir dir_;
  PathMap paths_;
  DoorUser user_;
  std::unique_ptr<Connection> connection_;
  Console console_;
  QueuedKeyboard keyboard_;
  FakeClock clock_;
  DoorIo io_;
};

TEST_F(DoorIoScreenTest, NodeFileMissingEndsWithExitCode6) {
  try {
    EndStartup(io_, NodeFileMissingFailure(4, "/bbs/door/NODE4.CTL"));
    FAIL() << "EndStartup returned";
  } catch (const ProcessEnd& end) {
    EXPECT_EQ(end.exit_code, exit_code::kFileMissing);
  }
  // The fatal error log shows its own text last, over the screen.
  EXPECT_TRUE(ConsoleShows("FATAL ERROR - NODE4.CTL NOT FOUND!"));
  EXPECT_EQ(io_.exit_code(), exit_code::kFileMissing);
  EXPECT_NE(dir_.Read("error.log").find("FATAL ERROR - NODE4.CTL NOT FOUND!"), std::string::npos);
}

TEST_F(DoorIoScreenTest, UsageWaitsForAKeyAndEndsWithTheCurrentExitCode) {
  keyboard_.Type(" ");
  try {
    EndWithUsage(io_, "plim");
    FAIL() << "EndWithUsage returned";
  } catch (const ProcessEnd& end) {
    EXPECT_EQ(end.exit_code, 0);
  }
  EXPECT_TRUE(ConsoleShows("plim /D={Node Work Path}\\DOOR.SYS"));
}

}  // namespace
}  // namespace plim
