// The files a packet carries besides its own: copied in under their plain names, and only
// regular files that are not the door's own and take no packet file's name.
#include "packets/packet_extras.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/log_sink.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim::test {
namespace {

class PacketExtrasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeDirectories(work_.Sub("w")).ok());
    start_.Write("plim.ini", "[general]\n");
    start_.Write("plimuser.dat", std::string(1100, 'u'));
    start_.Write("NODE1.CTL", std::string(136, 'n'));
    start_.Write("welcome.txt", "Welcome!\r\n");
    for (const char* own : {"plim.ini", "plimuser.dat", "NODE1.CTL"})
      rules_.door_files.push_back(*IdentityOf(start_.Sub(own)));
    rules_.reserved_names.push_back("MUFFIN.QWK");
  }
  PacketExtras Make() {
    return PacketExtras(HostFileSystem(), work_.Sub("w"), rules_, {"messages.dat", "*.ndx"}, log_);
  }
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const DirEntry& e : FindFiles(work_.Sub("w"), "*", EntryKind::kAny)) names.push_back(e.name);
    return names;
  }

  TempDir start_, work_;
  PacketExtraRules rules_;
  RecordingLogSink log_;
};

TEST_F(PacketExtrasTest, RegularFileIsCopiedUnderItsPlainName) {
  PacketExtras extras = Make();
  EXPECT_EQ(extras.Add(start_.Sub("welcome.txt"), "Bulletin Welcome"), "welcome.txt");
  EXPECT_EQ(work_.Read("w/welcome.txt"), "Welcome!\r\n");
  // The same file again (Welcome and Logoff naming one file): one copy, its name again.
  EXPECT_EQ(extras.Add(start_.Sub("welcome.txt"), "Bulletin Logoff"), "welcome.txt");
  EXPECT_EQ(extras.names(), (std::vector<std::string>{"welcome.txt"}));
  EXPECT_TRUE(log_.lines.empty());
  extras.RemoveAll();
  EXPECT_TRUE(WorkFiles().empty());
}

// Whatever a setting names, nothing but a plain regular file of someone else goes in: the
// start directory itself (a bulletin path cut short), a device, a FIFO (never waited for),
// a socket, a missing file, the door's own files by any name, and names the packet uses.
TEST_F(PacketExtrasTest, EverythingElseIsLeftOutWithTheReason) {
  ASSERT_EQ(::mkfifo(start_.Sub("fifo.txt").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(start_.Sub("plim.ini").c_str(), start_.Sub("info.txt").c_str()), 0);
  ASSERT_EQ(::link(start_.Sub("plimuser.dat").c_str(), start_.Sub("users.txt").c_str()), 0);
  start_.Write("other/messages.dat", "not the packet's");
  start_.Write("other/001.NDX", "not the packet's");
  start_.Write("other/muffin.qwk", "not the archive");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = start_.Sub("sock.txt");
  ASSERT_LT(sock_path.size(), sizeof(addr.sun_path));
  std::copy(sock_path.begin(), sock_path.end(), addr.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);

  const struct {
    std::string source;
    const char* reason;
  } cases[] = {
      {start_.path() + "/", "not a regular file"},
      {start_.path(), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {start_.Sub("fifo.txt"), "not a regular file"},
      {sock_path, "not a regular file"},
      {start_.Sub("missing.txt"), "missing"},
      {start_.Sub("plim.ini"), "one of the door's own files"},
      {start_.Sub("NODE1.CTL"), "one of the door's own files"},
      {start_.Sub("info.txt"), "one of the door's own files"},   // a link to plim.ini
      {start_.Sub("users.txt"), "one of the door's own files"},  // another name of plimuser.dat
      {start_.Sub("other/messages.dat"), "its name is taken by another file of the packet"},
      {start_.Sub("other/001.NDX"), "its name is taken by another file of the packet"},
      {start_.Sub("other/muffin.qwk"), "its name is taken by another file of the packet"},
  };
  PacketExtras extras = Make();
  for (const auto& c : cases) {
    log_.lines.clear();
    EXPECT_EQ(extras.Add(c.source, "Bulletin Files"), std::nullopt) << c.source;
    ASSERT_EQ(log_.lines.size(), 1u) << c.source;
    EXPECT_EQ(log_.lines[0],
              std::string("Bulletin Files left out of the packet (") + c.reason + "): " + c.source);
  }
  ::close(sock);
  EXPECT_TRUE(WorkFiles().empty());
  EXPECT_TRUE(extras.names().empty());
}

TEST_F(PacketExtrasTest, SameNameFromAnotherFileIsLeftOut) {
  start_.Write("a/news.txt", "one");
  start_.Write("b/NEWS.TXT", "two");
  PacketExtras extras = Make();
  EXPECT_EQ(extras.Add(start_.Sub("a/news.txt"), "Bulletin Latest"), "news.txt");
  EXPECT_EQ(extras.Add(start_.Sub("b/NEWS.TXT"), "Bulletin Files"), std::nullopt);
  EXPECT_EQ(work_.Read("w/news.txt"), "one");
  ASSERT_EQ(log_.lines.size(), 1u);
}

}  // namespace
}  // namespace plim::test
