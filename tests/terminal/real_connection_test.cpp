// The door's I/O over real descriptors in a child process: the test holds the caller's end
// of a socketpair or a PTY, types, reads the echo and hangs up; the child must end with exit
// code 3 (carrier lost), and nothing but the caller's stream may appear on its stdout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/console.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/process_end.h"
#include "platform/signal_hangup.h"
#include "terminal/door_io.h"

namespace plim {
namespace {

// The child: a remote stdio session on descriptors 0 and 1 echoing every key.
[[noreturn]] void RunEchoDoor() {
  InstallHangupSignals();
  DoorUser user;
  user.com_port = 1;
  user.local_mode = false;
  auto connection = MakeStdioConnection(0, 1, false);
  Console console;
  NullKeyboard keyboard;
  auto clock = MakeSystemClock();
  DoorIo io(user, *connection, console, keyboard, *clock, HostFileSystem());
  int code = 99;
  try {
    if (!io.OpenComm()) _exit(98);
    io.OutText("+");  // ready: input typed before this was purged by OpenComm
    for (;;) {
      const char ch = io.GetKey();
      io.OutText(std::string("<") + ch + ">");
    }
  } catch (const ProcessEnd& end) {
    code = end.exit_code;
  }
  _exit(code);
}

int WaitForExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

std::string ReadSome(int fd, std::size_t want) {
  std::string got;
  char buf[64];
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) break;  // a guard against a hung child, not a timing check
    ssize_t n = read(fd, buf, sizeof(buf));
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// The echo door in a child process with a socketpair as its standard input and output;
// fds[1] is the caller's end. The child's process id, or -1.
pid_t StartEchoDoorOnSocketpair(int fds[2]) {
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[1]);
    dup2(fds[0], 0);
    dup2(fds[0], 1);
    close(fds[0]);
    RunEchoDoor();
  }
  close(fds[0]);
  return pid;
}

TEST(RealConnectionTest, SocketpairCallerHangsUpGivesExitThree) {
  int fds[2];
  const pid_t pid = StartEchoDoorOnSocketpair(fds);
  ASSERT_GE(pid, 0);
  ASSERT_EQ(ReadSome(fds[1], 1), "+");
  ASSERT_EQ(write(fds[1], "hi", 2), 2);
  EXPECT_EQ(ReadSome(fds[1], 6), "<h><i>");
  close(fds[1]);
  EXPECT_EQ(WaitForExit(pid), 3);
}

TEST(RealConnectionTest, SigtermCountsAsCarrierLoss) {
  int fds[2];
  const pid_t pid = StartEchoDoorOnSocketpair(fds);
  ASSERT_GE(pid, 0);
  ASSERT_EQ(ReadSome(fds[1], 1), "+");
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_EQ(ReadSome(fds[1], 3), "<x>");  // the door is up and waiting
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitForExit(pid), 3);
  close(fds[1]);
}

TEST(RealConnectionTest, PtyCallerHangsUpGivesExitThree) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave_name = ptsname(master);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(master);
    setsid();
    int slave = open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
    if (slave < 0) _exit(97);
    // Left in cooked mode: the door's connection puts the line in raw mode itself.
    dup2(slave, 0);
    dup2(slave, 1);
    if (slave > 1) close(slave);
    RunEchoDoor();
  }
  ASSERT_EQ(ReadSome(master, 1), "+");
  ASSERT_EQ(write(master, "q", 1), 1);    // no line end: raw mode delivers it at once
  EXPECT_EQ(ReadSome(master, 3), "<q>");  // and it is not echoed by the line discipline
  close(master);
  EXPECT_EQ(WaitForExit(pid), 3);
}

}  // namespace
}  // namespace plim
