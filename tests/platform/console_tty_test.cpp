// Draws the console on the terminal the test runs in, for a look under tmux:
//   PLIM_CONSOLE_TTY_CHECK=1 platform_tests --gtest_filter=ConsoleTtyTest.*
// (skipped otherwise). The test leaves a box, shades, colours and the status line on the
// screen and checks only that it wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/console.h"
#include "platform/console_renderer.h"

namespace plim {
namespace {

TEST(ConsoleTtyTest, DrawsOnTheTerminal) {
  if (std::getenv("PLIM_CONSOLE_TTY_CHECK") == nullptr) GTEST_SKIP() << "set PLIM_CONSOLE_TTY_CHECK=1";
  int fd = open("/dev/tty", O_WRONLY | O_NOCTTY);
  ASSERT_GE(fd, 0);
  Console console;
  TerminalConsoleView view(fd, true);
  console.set_view(&view);
  console.Flush();
  console.WriteAt(1, 25, 0x1F, std::string(80, ' '));
  console.WriteAt(2, 25, 0x1F, "User:");
  console.WriteAt(8, 25, 0x1B, "Ann Smith");
  console.WriteAt(69, 25, 0x1E, "(F1 : Help)");
  console.SetWindow(1, 24);
  console.WriteAt(3, 2, 0x3F, " Box title           ");
  console.WriteAt(3, 3, 0x19, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4");
  console.WriteAt(22, 3, 0x10, "\xBF");
  console.WriteAt(23, 3, 0x08, "\xDB");
  console.GotoXY(1, 6);
  for (int a = 0; a < 16; ++a) {
    console.set_attr(static_cast<std::uint8_t>(a));
    console.PutText("\xB0\xB1\xB2\xDB");
  }
  console.set_attr(0x07);
  console.PutText("\r\nCP437: \x80\x81\x82 \xE1\xE2\xE3 \xFE \x01\x02\x03 \xC9\xCD\xBB\r\n");
  console.Flush();
  console.WriteAt(10, 10, 0x4E, "changed cell only");
  console.Flush();
  console.set_view(nullptr);
}

}  // namespace
}  // namespace plim
