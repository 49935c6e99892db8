// The archiver calls against the real programs of this system, configured as a Linux
// plim.ini would: 7-Zip packing ZIP with Info-ZIP unzip unpacking, ARJ for ARJ; LHA and RAR
// are configured too and skipped when their programs are missing.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/log_sink.h"
#include "config/door_config.h"
#include "packet_fixture.h"
#include "packets/archiver.h"
#include "packets/bluewave_writer.h"
#include "packets/qwk_writer.h"
#include "platform/dos_path.h"
#include "platform/host_files.h"
#include "platform/process.h"

namespace plim::test {
namespace {

// The archiver keys of a plim.ini for this system, read the way the door reads its file.
ArchiverSettings LinuxSettings() {
  // The ini sits in a temporary directory that has to exist until the load is done; the settings
  // leave by value.
  TempDir start;
  // ZIP needs two programs here, so zipuncompress names unzip and zipunzip gives its switch. The
  // other three name one program each, and unarj, unlha and unrar hold just the extract command.
  start.Write("plim.ini",
              "[general]\r\n"
              "zipcompress=7z\r\nzipadd=a -tzip\r\nzipuncompress=unzip\r\nzipunzip=-o\r\n"
              "arjcompress=arj\r\narjadd=a -m1\r\nunarj=e\r\n"
              "lhacompress=lha\r\nlhaadd=a\r\nunlha=e\r\n"
              "rarcompress=rar\r\nraradd=a -y\r\nunrar=e\r\n");
  return ArchiverSettingsFrom(LoadDoorConfig(HostFileSystem(), start.Sub("plim.ini"), start.path()));
}

// Runs programs with their chatter sent to /dev/null.
class QuietRunner : public ProcessRunner {
 public:
  // One descriptor serves as stdin and as both outputs, which is why it is opened for reading and
  // writing. A program that asks a question reads end of file instead of waiting for a key.
  QuietRunner() : null_(HostFileSystem().Open("/dev/null", OpenMode::kReadWrite)) {}
  ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                    const RunOptions& options) override {
    // The copy keeps the caller's other options, such as the working directory, and replaces the
    // three streams. If /dev/null could not be opened, the streams the caller chose stay in use.
    RunOptions o = options;
    if (null_.ok()) o.stdin_fd = o.stdout_fd = o.stderr_fd = null_->fd();
    return real_.Run(program, args, o);
  }

 private:
  // The runs borrow this file's descriptor, so it has to stay open as long as the runner is used.
  Result<File> null_;
  SystemProcessRunner real_;
};

// One archiver and packet format to try. The code is the number LookupArchiver takes, the label
// ends the test's name, and bluewave picks the writer, the archive name and the unpack call.
struct RealCase {
  const char* label;
  int code;
  bool bluewave;
};

class RealArchiverTest : public ::testing::TestWithParam<RealCase> {
 protected:
  // Builds a packet with two areas, a bulletin from another directory and a file attach;
  // returns the names the archive must hold.
  std::vector<std::string> BuildPacket(bool bluewave, std::string* list_name) {
    MakeDirectories(work_.Sub("work")).ok();
    bbs_.Write("bulletins/welcome.txt", "Welcome to the board\r\n");
    bbs_.Write("attach/nodediff.a22", "diff");
    // The file attach flag marks the message, and its subject, set on the next line, names the
    // file to fetch from the attach directory.
    FakeMessage attach = Msg(3, "John Doe", "see attached", msgattr::kPrivate | msgattr::kFileAttach);
    attach.subject = "nodediff.a22";
    FakeMessageBase area1({Msg(1, "All", "Hello all\r"), Msg(2, "JD", "For you\r"), attach});
    FakeMessageBase area2({Msg(10, "All", "Echo text\rSEEN-BY: 1/1\r")});
    PacketBulletins bulletins;
    bulletins.welcome = bbs_.Sub("bulletins/welcome.txt");
    bulletins.want_welcome = true;
    std::unique_ptr<PacketWriter> w;
    if (bluewave) {
      BlueWavePacketSettings s;
      s.work_directory = work_.Sub("work");
      s.packet_name = "MUFFIN";
      s.caller = FixtureCaller();
      s.bulletins = bulletins;
      s.attach_directory = bbs_.Sub("attach");
      s.bbs_areas = FixtureAreas();
      w = std::make_unique<BlueWavePacketWriter>(HostFileSystem(), s, log_);
    } else {
      QwkPacketSettings s;
      s.work_directory = work_.Sub("work");
      s.packet_name = "MUFFIN";
      s.caller = FixtureCaller();
      s.bulletins = bulletins;
      s.attach_directory = bbs_.Sub("attach");
      s.bbs_areas = FixtureAreas();
      w = std::make_unique<QwkPacketWriter>(HostFileSystem(), s, log_);
    }
    // The writer is driven in order: Begin, then each area followed by its messages, then Finish.
    // The list name and packet files are asked for after that, when all areas have been offered.
    EXPECT_TRUE(w->Begin().ok());
    EXPECT_TRUE(w->BeginArea(FixtureAreas()[0]).ok());
    OfferAll(*w, area1);
    EXPECT_TRUE(w->BeginArea(FixtureAreas()[1]).ok());
    OfferAll(*w, area2);
    EXPECT_TRUE(w->Finish().ok());
    *list_name = w->ListFileName();
    // PacketFiles does not count the bulletin and the attached file, so both are added by hand.
    // Sorting matters because the names are later compared one by one with a directory listing.
    std::vector<std::string> names = w->PacketFiles();
    names.push_back("welcome.txt");
    names.push_back("nodediff.a22");
    std::sort(names.begin(), names.end());
    return names;
  }

  // The packet is built in work_ while the bulletin and the attached file lie in bbs_, so their
  // originals stay there for the byte comparison.
  TempDir work_, bbs_;
  RecordingLogSink log_;
  QuietRunner runner_;
};

TEST(LinuxArchiverConfigTest, PlimIniKeysReachTheTable) {
  const ArchiverSettings s = LinuxSettings();
  // For code 0 the tail is a space, the add switches from the ini, the archive, then the list name
  // after @. ARJ, code 4, marks its list with ! instead.
  EXPECT_EQ(ArchiveCommandTail(*LookupArchiver(s, 0), "MUFFIN.QWK", "qwklist"),
            " a -tzip MUFFIN.QWK @qwklist");
  EXPECT_EQ(ArchiveCommandTail(*LookupArchiver(s, 4), "MUFFIN.QWK", "qwklist"), " a -m1 MUFFIN.QWK !qwklist");
  EXPECT_EQ(LookupArchiver(s, 0)->unpack_program, "unzip");
}

TEST_P(RealArchiverTest, ArchiveHoldsEveryPacketFile) {
  const RealCase& c = GetParam();
  const ArchiverSettings settings = LinuxSettings();
  const Archiver a = *LookupArchiver(settings, c.code);
  // The round trip needs both programs, so one missing is enough to skip, and this is settled
  // before a packet is built.
  const std::optional<std::string> packer = FindProgramOnPath(HostFileSystem(), a.program);
  const std::optional<std::string> unpacker = FindProgramOnPath(HostFileSystem(), a.unpack_program);
  if (!packer || !unpacker) {
    GTEST_SKIP() << a.program << " / " << a.unpack_program << " is not installed: the" << a.shown_name
                 << " archiver is configured but cannot be tried here";
  }
  std::string list_name;
  const std::vector<std::string> expected = BuildPacket(c.bluewave, &list_name);
  const std::string work = work_.Sub("work");
  const std::string archive = c.bluewave ? "MUFFIN.SA1" : "MUFFIN.QWK";

  ASSERT_TRUE(ArchivePacket(HostFileSystem(), runner_, settings,
                            ArchiveJob{*packer, c.code, archive, list_name, work}));
  // ArchivePacket deletes the list when it is done but leaves the packet files in the work
  // directory, where the comparison below reads them.
  EXPECT_FALSE(PathExistsOnDisk(JoinPath(work, list_name)));
  ASSERT_TRUE(IsRegularFile(JoinPath(work, archive)));

  // Unpacking gets a directory of its own because the unpack calls refuse one that already holds
  // files.
  TempDir unpacked;
  ProcessResult r;
  const Status s = c.bluewave ? UnpackBlueWaveReply(HostFileSystem(), runner_, settings, c.code, *unpacker,
                                                    JoinPath(work, archive), unpacked.path(), &r)
                              : UnpackQwkReply(HostFileSystem(), runner_, settings, c.code, *unpacker,
                                               JoinPath(work, archive), unpacked.path(), &r);
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_TRUE(r.ok());
  std::vector<std::string> got;
  for (const DirEntry& e : FindFiles(unpacked.path(), "*")) got.push_back(e.name);
  // Comparing whole lists catches an extra file, such as an archived list file, as well as a
  // missing one.
  EXPECT_EQ(got, expected);
  for (const std::string& name : expected) {
    const std::string original = name == "welcome.txt"    ? bbs_.Sub("bulletins/welcome.txt")
                                 : name == "nodediff.a22" ? bbs_.Sub("attach/nodediff.a22")
                                                          : JoinPath(work, name);
    EXPECT_EQ(ReadBytes(unpacked.Sub(name)), ReadBytes(original)) << name;
  }
}

// ZIP and ARJ run with both packet formats, LHA with QWK and RAR with BlueWave. GoogleTest builds
// test names from the labels, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Archivers, RealArchiverTest,
                         ::testing::Values(RealCase{"ZipQwk", 0, false}, RealCase{"ZipBlueWave", 0, true},
                                           RealCase{"ArjQwk", 4, false}, RealCase{"ArjBlueWave", 4, true},
                                           RealCase{"LhaQwk", 2, false}, RealCase{"RarBlueWave", 3, true}),
                         [](const ::testing::TestParamInfo<RealCase>& info) {
                           return std::string(info.param.label);
                         });

// Why the list names index files one by one: 7-Zip on this system matches "*.NDX"
// case-sensitively and quietly archives none of the lower-case index files.
TEST(RealArchiverFactTest, SevenZipMatchesListPatternsCaseSensitively) {
  const std::optional<std::string> seven = FindProgramOnPath(HostFileSystem(), "7z");
  if (!seven) GTEST_SKIP() << "7z is not installed";
  TempDir dir;
  dir.Write("001.ndx", "x");
  dir.Write("control.dat", "y");
  // The plain name control.dat gives the archive one member, so packing succeeds although *.NDX
  // does not match 001.ndx.
  dir.Write("qwklist", "*.NDX\ncontrol.dat\n");
  QuietRunner runner;
  ArchiverSettings s = LinuxSettings();
  ASSERT_TRUE(
      ArchivePacket(HostFileSystem(), runner, s, ArchiveJob{*seven, 0, "P.QWK", "qwklist", dir.path()}));
  TempDir out;
  const std::optional<std::string> unzip = FindProgramOnPath(HostFileSystem(), "unzip");
  if (!unzip) GTEST_SKIP() << "unzip is not installed";
  ASSERT_TRUE(UnpackQwkReply(HostFileSystem(), runner, s, 0, *unzip, dir.Sub("P.QWK"), out.path()).ok());
  std::vector<std::string> got;
  for (const DirEntry& e : FindFiles(out.path(), "*")) got.push_back(e.name);
  EXPECT_EQ(got, (std::vector<std::string>{"control.dat"}));
}

// Why the list file's lines end in LF alone: ARJ on this system takes the CR as part of the
// name, finds nothing and still ends with exit code 0.
TEST(RealArchiverFactTest, ArjTakesCarriageReturnAsPartOfListedName) {
  const std::optional<std::string> arj = FindProgramOnPath(HostFileSystem(), "arj");
  if (!arj) GTEST_SKIP() << "arj is not installed";
  TempDir dir;
  dir.Write("control.dat", "y");
  dir.Write("crlf.lst", "control.dat\r\n");
  QuietRunner runner;
  const ArchiverSettings s = LinuxSettings();
  // The name looked for is control.dat plus a CR, which no file has. The call still returns true,
  // so the loss shows only when the archive is unpacked below.
  EXPECT_TRUE(
      ArchivePacket(HostFileSystem(), runner, s, ArchiveJob{*arj, 4, "P.ARJ", "crlf.lst", dir.path()}));
  TempDir out;
  ASSERT_TRUE(UnpackQwkReply(HostFileSystem(), runner, s, 4, *arj, dir.Sub("P.ARJ"), out.path()).ok());
  EXPECT_TRUE(FindFiles(out.path(), "*").empty());
}

}  // namespace
}  // namespace plim::test
