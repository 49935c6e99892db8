// End to end in a remote session: D packs the new mail, 7-Zip archives it and the door's
// transfer driver (the plim-pdrive adapter running lrzsz) sends it by Zmodem over the
// caller's connection, a socketpair whose other end is the caller's rz. The caller gets
// the archive and the pointers move; a caller whose receiver refuses the file gets
// "It appears there was an error." and keeps the mail unread.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/connection.h"
#include "platform/host_files.h"
#include "platform/process.h"
#include "session/download_command.h"
#include "session/download_rig.h"

namespace plim::test {
namespace {

const char kBbs[] = R"(layout dos
sysop Sam Sysop
system Muffin Test BBS
packet MUFFIN
class Normal 10
area Local
  access Normal
  attr public private
  messages 3 public
area Muffin
  access Normal
  tag MUFFIN
  attr public echo
  messages 12 echo
)";

// The caller's receiver on `fd`, in `dir`; returns its process id. Like a caller's
// terminal program it starts rz when the door's sender asks for a receiver (ZRQINIT): an
// rz started earlier would send its own headers into the door's prompts.
pid_t StartCaller(const std::vector<std::string>& argv, int fd, const std::string& dir) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    static const char kRequest[] =
        "**\x18"
        "B00";
    std::size_t matched = 0;
    ::alarm(30);
    while (kRequest[matched] != '\0') {
      char ch;
      if (::read(fd, &ch, 1) != 1) ::_exit(125);
      if (ch == kRequest[matched])
        ++matched;
      else
        matched = ch != '*' ? 0 : matched == 2 ? 2 : 1;  // "***" still ends in "**"
    }
    ::alarm(0);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class DownloadRemoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seven_ = FindProgramOnPath(HostFileSystem(), "7z", "/usr/bin:/bin");
    rz_ = FindProgramOnPath(HostFileSystem(), "rz");
    if (!seven_ || !rz_) GTEST_SKIP() << "7z or lrzsz is not installed";
    rig_.Build(kBbs, /*remote_session=*/true, /*real_programs=*/true);
    Session& s = *rig_.session;
    if (s.transfer().FindDriverProgram().empty()) GTEST_SKIP() << "the transfer driver is not built";
    s.caller_settings.SetTagged(1, true);
    s.caller_settings.SetTagged(2, true);
    s.archivers.archiver_path = *seven_;
    s.config.zip_add = "a -tzip";
    s.user.time_limit_on = false;
    // The caller's line: a socketpair in place of the fake connection.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv_), 0);
    s.io.CloseComm();
    rig_.conn = nullptr;
    s.connection.Set(MakeStdioConnection(sv_[0], sv_[0], false));
    ASSERT_TRUE(s.io.OpenComm());
    ASSERT_TRUE(MakeDirectories(rig_.Path("caller")).ok());
  }
  void TearDown() override {
    if (sv_[0] >= 0) ::close(sv_[0]);
    if (sv_[1] >= 0) ::close(sv_[1]);
  }
  int RunDownload() {
    // The answers come from the sysop's keyboard: the line carries the transfer.
    rig_.keyboard.Type("yn ");
    return rig_.Run(true, nullptr);
  }

  DownloadRig rig_;
  std::optional<std::string> seven_, rz_;
  int sv_[2] = {-1, -1};
};

TEST_F(DownloadRemoteTest, ZmodemDownloadArrivesAndMovesThePointers) {
  const pid_t caller = StartCaller({"rz", "-b"}, sv_[1], rig_.Path("caller"));
  EXPECT_EQ(RunDownload(), -1);
  EXPECT_EQ(WaitFor(caller), 0);
  EXPECT_NE(rig_.Log().find("Result of transfer:OK"), std::string::npos) << rig_.Log();
  auto got = FileSize(JoinPath(rig_.Path("caller"), "MUFFIN.QWK"));
  ASSERT_TRUE(got.ok());
  EXPECT_GT(*got, 100u);
  EXPECT_TRUE(rig_.WorkFiles().empty());
  EXPECT_EQ(rig_.LastRead(1), 3u);
  EXPECT_EQ(rig_.LastRead(2), 12u);
}

TEST_F(DownloadRemoteTest, ReceiverThatRefusesTheFileKeepsTheMailUnread) {
  // The caller already has a file of that name and rz does not overwrite it: the sender
  // reports the file skipped, the driver fails, and nothing counts as sent.
  ASSERT_TRUE(WriteWholeFile(JoinPath(rig_.Path("caller"), "MUFFIN.QWK"), Bytes{'o', 'l', 'd'}).ok());
  const pid_t caller = StartCaller({"rz", "-b"}, sv_[1], rig_.Path("caller"));
  EXPECT_EQ(RunDownload(), -1);
  ::shutdown(sv_[1], SHUT_RDWR);
  (void)WaitFor(caller);
  const std::string log = rig_.Log();
  EXPECT_NE(log.find("Result of transfer:BAD"), std::string::npos) << log;
  EXPECT_TRUE(rig_.WorkFiles().empty());
  EXPECT_EQ(rig_.LastRead(1), 0u);
  EXPECT_EQ(rig_.LastRead(2), 0u);
}

}  // namespace
}  // namespace plim::test
