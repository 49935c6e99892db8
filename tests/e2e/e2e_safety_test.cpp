// End to end with the real door against a hostile local set-up and a hostile upload: a
// symbolic link where the door's own directory belongs (node<n>, its bad/ or upload<n>/)
// pointing at the message bases; a reply archive of a few hundred bytes that expands past
// the unpack limit, packed by the real zip and arj and sent with the real sz; and a caller
// who hangs up at the prompt after refused replies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "e2e/e2e_flow.h"
#include "e2e/e2e_rig.h"
#include "e2e/e2e_text.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/process.h"

namespace plim::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFileMissing = 6;
constexpr int kCarrierLost = 3;

// Every file under `dir` with its bytes.
std::map<std::string, Bytes> Snapshot(const std::string& dir) {
  std::map<std::string, Bytes> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    auto b = ReadWholeFile(it->path().string());
    out[it->path().string()] = b.ok() ? *b : Bytes{};
  }
  return out;
}

// The door's peak resident set so far (VmHWM of /proc/<pid>/status), in kilobytes; -1
// when it cannot be read.
long PeakRssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// What the door's own program file has resident (the Rss of every mapping of
// /proc/<pid>/exe in /proc/<pid>/smaps), in kilobytes; -1 when it cannot be read. The
// image is no memory the door holds: under the test build's sanitizers it is some 45 MB
// of instrumented code and relocated data, and it grows with the code alone.
long ImageRssKb(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  const std::string exe = fs::read_symlink(proc + "/exe", ec).string();
  std::ifstream smaps(proc + "/smaps");
  if (ec || exe.empty() || !smaps) return -1;
  long kb = 0;
  bool in_image = false;
  std::string line;
  while (std::getline(smaps, line)) {
    const std::size_t blank = line.find(' ');
    const bool mapping = blank != std::string::npos && line.find('-') < blank;
    if (mapping) {
      in_image = line.size() >= exe.size() && line.compare(line.size() - exe.size(), exe.size(), exe) == 0;
    } else if (in_image && line.rfind("Rss:", 0) == 0) {
      kb += std::stol(line.substr(4));
    }
  }
  return kb;
}

std::vector<std::string> Bad(const E2eDoor& door) {
  return FileNames(JoinPath(door.start_dir(), "work/node1/bad"));
}

// A link in place of node1, node1/bad or node1/upload1 that leads to the message-base
// directory: the door refuses to start, as without a work directory, and says why in the
// log; not one byte of the bases changes.
TEST(HostileSetUp, LinkWhereTheDoorsOwnDirectoryBelongsIsRefused) {
  for (const char* linked : {"node1", "node1/bad", "node1/upload1"}) {
    SCOPED_TRACE(linked);
    E2eDoor door(DoorSetup{});
    ASSERT_TRUE(door.ok()) << door.error();
    const std::string bases = DirName(door.SquishBase("muffin"));
    const auto before = Snapshot(bases);
    ASSERT_FALSE(before.empty());
    const std::string link = JoinPath(door.start_dir(), std::string("work/") + linked);
    ASSERT_TRUE(MakeDirectories(DirName(link)).ok());
    fs::create_symlink(bases, link);
    ASSERT_TRUE(door.Start());
    // The work directory is checked after the terminal probes (answered here).
    for (int probe = 0; probe < 2; ++probe) {
      ASSERT_TRUE(door.caller().Expect("\x1b[6n")) << Printable(door.caller().output());
      door.caller().Send("\x1b[25;80R");
    }
    EXPECT_EQ(door.caller().Wait(), kFileMissing) << Printable(door.caller().output());
    EXPECT_EQ(door.caller().output().find("Command: "), std::string::npos);
    EXPECT_EQ(Snapshot(bases), before);
    EXPECT_NE(door.Log().find("Work directory refused: " + link + " is a symbolic link"), std::string::npos)
        << door.Log();
  }
}

// Writes caller/MUFFIN.REP: one MUFFIN.MSG of `bytes` zeros, packed by `packer`.
bool MakeZerosReply(E2eDoor& door, const std::string& packer, std::uint64_t bytes) {
  const std::string src = door.Path("bomb");
  if (!MakeDirectories(src).ok()) return false;
  Result<File> f = HostFileSystem().Create(JoinPath(src, "MUFFIN.MSG"));
  if (!f.ok() || !f->Truncate(bytes).ok()) return false;  // sparse: no disk used
  f->Close();
  const std::string archive = JoinPath(door.Path("caller"), "MUFFIN.REP");
  std::vector<std::string> args = packer == "zip"
                                      ? std::vector<std::string>{"-q", "-9", archive, "MUFFIN.MSG"}
                                      : std::vector<std::string>{"a", "-y", "-e", archive, "MUFFIN.MSG"};
  SystemProcessRunner runner;
  RunOptions o;
  o.working_dir = src;
  Result<File> null_device = HostFileSystem().Open("/dev/null", OpenMode::kReadWrite);
  if (null_device.ok()) o.stdout_fd = null_device->fd();
  const bool ok = runner.Run(packer, args, o).ok();
  (void)RemoveFile(JoinPath(src, "MUFFIN.MSG"));
  return ok && FileSize(archive).ok() && *FileSize(archive) < 200 * 1024;
}

// A reply archive of a few hundred bytes whose one member expands to 100 MB, past the
// default limit of 64 MB a file: refused with a message, kept in bad/, nothing posted,
// and the door itself never holds much of it: its peak RSS, beside its own program image,
// stays under 64 MB.
TEST(HostileUpload, ReplyThatExpandsPastTheLimitIsRefusedInBoundedMemory) {
  if (!HaveProgram("sz") || !HaveProgram("unzip")) GTEST_SKIP() << "lrzsz or unzip missing";
  const struct {
    const char* packer;
    int archiver;
  } cases[] = {{"zip", 0}, {"arj", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packer);
    if (!HaveProgram(c.packer)) continue;
    DoorSetup setup;
    setup.archiver = c.archiver;
    E2eDoor door(setup);
    ASSERT_TRUE(door.ok()) << door.error();
    ASSERT_TRUE(MakeZerosReply(door, c.packer, std::uint64_t{100} << 20));
    const auto subjects = door.Subjects("muffin");
    ASSERT_TRUE(door.Start());
    ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
    const long menu_kb = PeakRssKb(door.caller().pid());
    ::testing::Test::RecordProperty(std::string("menu_rss_kb_") + c.packer, static_cast<int>(menu_kb));
    ASSERT_TRUE(StartUpload(door, 0)) << Printable(door.caller().output());
    EXPECT_EQ(door.RunOnLine({"sz", "-b", "MUFFIN.REP"}, door.Path("caller")), 0);
    EXPECT_TRUE(
        door.caller().Expect("Your reply packet unpacks to more than this BBS accepts; nothing was posted.",
                             std::chrono::seconds(60)))
        << Printable(door.caller().output());
    ASSERT_TRUE(BackToMenu(door)) << Printable(door.caller().output());
    const long peak_kb = PeakRssKb(door.caller().pid());
    const long image_kb = ImageRssKb(door.caller().pid());
    door.caller().Send("Q");
    EXPECT_EQ(door.caller().Wait(), 0);

    ::testing::Test::RecordProperty(std::string("peak_rss_kb_") + c.packer, static_cast<int>(peak_kb));
    ::testing::Test::RecordProperty(std::string("image_rss_kb_") + c.packer, static_cast<int>(image_kb));
    EXPECT_GT(peak_kb, 0);
    EXPECT_GT(image_kb, 0);
    EXPECT_LT(peak_kb - image_kb, 64 * 1024) << "the door's peak RSS beside its program image";
    // Most of that is the sanitizers' own under the test build: what the upload added is
    // what shows that the member never came into the door's memory.
    EXPECT_LT(peak_kb - menu_kb, 16 * 1024) << "added by the upload";
    EXPECT_EQ(door.Subjects("muffin"), subjects);
    EXPECT_EQ(Bad(door), (std::vector<std::string>{"MUFFIN.REP.1"}));
    const std::string log = door.Log();
    EXPECT_NE(
        log.find("Upload: MUFFIN.REP unpacks to more than 64 MB in one file (UploadFileLimit); refused"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("Replies posted: 0, not posted: 1"), std::string::npos) << log;
    EXPECT_FALSE(PathExistsOnDisk(JoinPath(door.start_dir(), "work/node1/upload1")));
    EXPECT_TRUE(door.CheckBases().ok()) << door.CheckBases().ToString();
  }
}

// Refused replies, then the caller hangs up at "Press Any Key": the packet is already in
// bad/ and the totals are in the log; the upload directory is gone.
TEST(HangupAtThePrompt, RefusedRepliesAreKeptAndCountedFirst) {
  if (!HaveProgram("sz") || !HaveProgram("7z") || !HaveProgram("unzip"))
    GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  E2eDoor door(DoorSetup{});
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(MakeQwkReplyArchive(door.Path("caller"), "MUFFIN",
                                  {{2, "All", "Posted reply", "This one is posted."},
                                   {4, "Sam Sysop", "Refused reply", "The caller may not write here."}}));
  const std::size_t before = door.Subjects("muffin").size();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  ASSERT_TRUE(StartUpload(door, 0)) << Printable(door.caller().output());
  EXPECT_EQ(door.RunOnLine({"sz", "-b", "MUFFIN.REP"}, door.Path("caller")), 0);
  ASSERT_TRUE(door.caller().Expect("Not posted: ", std::chrono::seconds(30)))
      << Printable(door.caller().output());
  ASSERT_TRUE(door.caller().Expect("Press Any Key To Continue", std::chrono::seconds(30)));
  door.caller().Hangup();
  EXPECT_EQ(door.caller().Wait(), kCarrierLost);

  EXPECT_EQ(door.Subjects("muffin").size(), before + 1);
  EXPECT_EQ(Bad(door), (std::vector<std::string>{"MUFFIN.REP.1"}));
  EXPECT_NE(door.Log().find("Replies posted: 1, not posted: 1"), std::string::npos) << door.Log();
  EXPECT_FALSE(PathExistsOnDisk(JoinPath(door.start_dir(), "work/node1/upload1")));
  EXPECT_TRUE(door.CheckBases().ok()) << door.CheckBases().ToString();
}

}  // namespace
}  // namespace plim::test
