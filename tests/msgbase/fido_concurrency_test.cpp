// Several processes store into the same *.MSG directory at once, each through its own
// FidoMsgBase (as the door on several nodes and a tosser do): afterwards every message is
// there exactly once, under a number of its own, and no temporary file is left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "fido_fixture.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

using test::FidoArea;

constexpr int kWriters = 4;
constexpr int kMessagesEach = 150;

// The child's work: store kMessagesEach messages whose subject names writer and index.
int StoreMessages(FidoArea& area, int writer, bool echomail) {
  FidoMsgBase base(area.files(), {.default_zone = 1, .echomail = echomail});
  base.SetMsgPath(area.dir());
  if (base.OpenMsgBase() != 0) return 1;
  for (int i = 0; i < kMessagesEach; ++i) {
    base.StartNewMsg();
    base.SetFrom("Writer " + std::to_string(writer));
    base.SetTo("All");
    base.SetSubj("w" + std::to_string(writer) + " m" + std::to_string(i));
    base.SetDate("07-05-97");
    base.SetTime("14:30");
    base.WriteLine("Message " + std::to_string(i) + " of writer " + std::to_string(writer));
    if (base.WriteMsg() != 0) return 2;
  }
  return 0;
}

void RunWriters(FidoArea& area, bool echomail) {
  std::vector<pid_t> pids;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(StoreMessages(area, w, echomail));
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer failed, status " << status;
  }
}

void ExpectEveryMessageOnce(FidoArea& area, bool echomail) {
  auto base = area.Open({.echomail = echomail});
  EXPECT_EQ(base->GetMsgCount(), static_cast<std::uint32_t>(kWriters * kMessagesEach));
  std::map<std::string, int> seen;
  for (base->SeekFirst(1); base->SeekFound(); base->SeekNext()) {
    base->ReadHeader();
    ASSERT_EQ(base->error_code(), 0);
    ++seen[base->GetSubj()];
    std::string text = base->GetString(79);
    EXPECT_EQ(text.rfind("Message ", 0), 0u) << base->GetMsgNum();
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kWriters * kMessagesEach));
  for (const auto& [subject, count] : seen) EXPECT_EQ(count, 1) << subject;
  // Only message files are left (numbers are unique by their file names).
  for (const DirEntry& e : FindFiles(area.dir(), "*", EntryKind::kAny))
    EXPECT_NE(FidoNumberOfName(e.name), 0u) << e.name;
}

TEST(FidoConcurrencyTest, ProcessesStoringAtOnceLoseNothing) {
  FidoArea area;
  RunWriters(area, false);
  ExpectEveryMessageOnce(area, false);
}

TEST(FidoConcurrencyTest, EchomailWritersNeverTakeOneMsg) {
  FidoArea area;
  area.WriteMessage("1.msg", test::SampleHeader("high-water mark"), "");
  const std::string mark = area.Read("1.msg");
  RunWriters(area, true);
  ExpectEveryMessageOnce(area, true);
  EXPECT_EQ(area.Read("1.msg"), mark);
}

}  // namespace
}  // namespace plim
