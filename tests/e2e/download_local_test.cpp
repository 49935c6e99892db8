// End to end in a local session: D on a fixture BBS packs the new mail, archives it with
// the real 7-Zip and copies the archive to the local download directory; unpacked with
// Info-ZIP unzip it holds exactly the packet the writer builds for the same mail.
#include <gtest/gtest.h>

#include <map>

#include "packets/pack_mail.h"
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
  message private Sam Sysop|Joe User|Hello Joe|A private word.\nSecond line.
area Muffin
  access Normal
  tag MUFFIN
  attr public echo
  messages 12 echo
area Netmail
  access Normal
  type msg
  attr private net
  message net Sam Sysop|Joe User|Netmail|For you.|1:234/57
  message net Sam Sysop|Somebody Else|Not yours|Private.|1:234/58
)";

std::map<std::string, Bytes> FilesOf(const std::string& dir) {
  std::map<std::string, Bytes> out;
  for (const DirEntry& e : FindFiles(dir, "*")) {
    auto b = ReadWholeFile(JoinPath(dir, e.name));
    out[e.name] = b.ok() ? *b : Bytes{};
  }
  return out;
}

// The demo BBS description of the source tree, or "".
std::string DemoBbs() {
  auto b = ReadWholeFile(std::string(PLIM_SOURCE_DIR) + "/tools/fixture/demo-bbs.txt");
  return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

struct DownloadCase {
  const char* name;
  bool demo;  // the demo BBS, else kBbs
  PacketKind kind;
  const char* archive;
  int archiver = 0;      // 0 ZIP (7-Zip packs, unzip unpacks), 4 ARJ
  bool welcome = false;  // the caller asked for the Welcome bulletin
};

class DownloadLocalTest : public ::testing::TestWithParam<DownloadCase> {};

INSTANTIATE_TEST_SUITE_P(
    Packets, DownloadLocalTest,
    ::testing::Values(DownloadCase{"Qwk", false, PacketKind::kQwk, "MUFFIN.QWK"},
                      DownloadCase{"BlueWave", false, PacketKind::kBlueWave, "MUFFIN.TU1"},
                      DownloadCase{"DemoQwk", true, PacketKind::kQwk, "MUFFIN.QWK"},
                      DownloadCase{"DemoBlueWave", true, PacketKind::kBlueWave, "MUFFIN.TU1"},
                      DownloadCase{"ArjQwk", false, PacketKind::kQwk, "MUFFIN.QWK", 4},
                      DownloadCase{"ArjBlueWave", false, PacketKind::kBlueWave, "MUFFIN.TU1", 4},
                      DownloadCase{"ZipWelcome", false, PacketKind::kQwk, "MUFFIN.QWK", 0, true},
                      DownloadCase{"ArjWelcome", false, PacketKind::kBlueWave, "MUFFIN.TU1", 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(DownloadLocalTest, ArchiveInTheDownloadDirectoryHoldsExactlyThePacket) {
  const DownloadCase& c = GetParam();
  const bool arj = c.archiver == 4;
  auto packer = FindProgramOnPath(HostFileSystem(), arj ? "arj" : "7z", "/usr/bin:/bin");
  auto unpacker = FindProgramOnPath(HostFileSystem(), arj ? "arj" : "unzip", "/usr/bin:/bin");
  if (!packer || !unpacker) GTEST_SKIP() << (arj ? "arj" : "7z or unzip") << " is not installed";
  const std::string description = c.demo ? DemoBbs() : std::string(kBbs);
  if (description.empty()) GTEST_SKIP() << "the demo BBS description is not in the source tree";

  DownloadRig rig;
  rig.Build(description, /*remote_session=*/false, /*real_programs=*/true);
  Session& s = *rig.session;
  for (int i = 1; i <= s.bbs.areas.AreaCount(); ++i) s.caller_settings.SetTagged(i, true);
  s.menu.packet_kind = c.kind;
  s.menu.packet_file_name = c.archive;
  s.archivers.archiver_path = *packer;
  s.caller_settings.archiver = c.archiver;
  s.config.zip_add = "a -tzip";
  s.config.arj_add = "a -m1";
  const Bytes welcome{'H', 'e', 'l', 'l', 'o', '\r', '\n'};
  if (c.welcome) {
    const std::string bulletins = rig.Path("bulletins");
    ASSERT_TRUE(MakeDirectories(bulletins).ok());
    ASSERT_TRUE(WriteWholeFile(JoinPath(bulletins, "WELCOME.TXT"), welcome).ok());
    s.config.welcome = JoinPath(bulletins, "WELCOME.TXT");
    s.caller_settings.include_welcome = 1;
  }

  // The packet the writer builds for this mail, made beside the download (packing moves no
  // pointer, so the download finds the same mail).
  const std::string reference = rig.Path("reference");
  ASSERT_TRUE(MakeDirectories(reference).ok());
  std::vector<PendingLastRead> expected_pointers;
  {
    MailScope scope = MailScopeOf(s);
    ScanResult scan = ScanMail(s.io.view(), scope, true, 1, s.menu.packet_limit);
    if (!c.demo) {
      ASSERT_EQ(scan.total, 17u);  // the netmail to somebody else is neither packed nor counted
    }
    ASSERT_TRUE(scan.has_mail);
    auto writer = MakePacketWriter(s, scope, reference);
    auto packed = PackMail(s.io.view(), scope, *writer,
                           c.kind == PacketKind::kQwk ? PacketFormat::kQwk : PacketFormat::kBlueWave, scan,
                           true, 1, s.menu.packet_limit);
    ASSERT_TRUE(packed.ok()) << packed.status().ToString();
    ASSERT_GT(packed->written, 0u);
    expected_pointers = packed->last_read;
    ASSERT_TRUE(RemoveFile(JoinPath(reference, writer->ListFileName())).ok());
  }
  std::map<std::string, Bytes> expected = FilesOf(reference);
  ASSERT_GE(expected.size(), 4u);
  if (c.welcome) expected["WELCOME.TXT"] = welcome;

  rig.Type("yn");
  EXPECT_EQ(rig.Run(true, nullptr), -1);
  EXPECT_NE(rig.Log().find("Result of transfer:OK"), std::string::npos) << rig.Log();
  EXPECT_TRUE(rig.WorkFiles().empty());

  const std::string archive = JoinPath(rig.downloads(), c.archive);
  ASSERT_TRUE(IsRegularFile(archive));
  // The sysop is told where the packet went.
  std::string screen;
  for (int y = 1; y <= kConsoleRows; ++y) screen += rig.console.RowTextTrimmed(y) + "\n";
  EXPECT_NE(screen.find(c.archive + std::string(" copied to ") + archive), std::string::npos) << screen;
  const std::string unpacked = rig.Path("unpacked");
  ASSERT_TRUE(MakeDirectories(unpacked).ok());
  RunOptions in_unpacked;
  in_unpacked.working_dir = unpacked;
  const std::vector<std::string> unpack_args =
      arj ? std::vector<std::string>{"e", "-y", archive} : std::vector<std::string>{"-qq", archive};
  ProcessResult r = rig.system_runner.Run(*unpacker, unpack_args, in_unpacked);
  ASSERT_EQ(r.kind, ProcessResult::Kind::kExited);
  ASSERT_EQ(r.exit_code, 0);
  std::map<std::string, Bytes> got = FilesOf(unpacked);
  EXPECT_EQ(got.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    ASSERT_TRUE(got.count(name)) << name << " is missing from the archive";
    EXPECT_EQ(got[name], bytes) << name;
  }

  // The packet arrived: the pointers moved to the last message packed in each area.
  for (const PendingLastRead& p : expected_pointers) EXPECT_EQ(rig.LastRead(p.area), p.msg_num) << p.area;
  if (!c.demo) {
    EXPECT_EQ(rig.LastRead(1), 4u);
    EXPECT_EQ(rig.LastRead(2), 12u);
    EXPECT_EQ(rig.LastRead(3), 1u);  // the netmail to somebody else stays unread
  }
}

TEST(DownloadLocalFailureTest, RealArchiverFailingLeavesPointersAndAnEmptyWorkDirectory) {
  auto seven = FindProgramOnPath(HostFileSystem(), "7z", "/usr/bin:/bin");
  if (!seven) GTEST_SKIP() << "7z is not installed";
  DownloadRig rig;
  rig.Build(kBbs, false, true);
  Session& s = *rig.session;
  s.caller_settings.SetTagged(2, true);
  s.archivers.archiver_path = *seven;
  s.config.zip_add = "x-no-such-command";  // 7z refuses an unknown command
  rig.Type("yn ");
  EXPECT_EQ(rig.Run(true, nullptr), -1);
  EXPECT_TRUE(rig.WorkFiles().empty());
  EXPECT_FALSE(IsRegularFile(JoinPath(rig.downloads(), "MUFFIN.QWK")));
  EXPECT_EQ(rig.LastRead(2), 0u);
  EXPECT_EQ(rig.Log().find("Result of transfer"), std::string::npos);
}

}  // namespace
}  // namespace plim::test
