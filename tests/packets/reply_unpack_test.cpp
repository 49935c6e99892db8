// Unpacking reply archives without their stored paths, with the real unpackers, and the
// upload directory, bad folder and confinement helpers: an archive naming ../x or an
// absolute path writes nothing outside the unpack directory, links are removed unread.
#include "packets/reply_unpack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/crc32.h"
#include "packets/reply_files.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

namespace fs = std::filesystem;

// A ZIP archive of stored (uncompressed) members with exactly the names given: what a
// hostile caller can send, which the zip tool itself would never write.
Bytes StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
  // Local entries go straight to `out` while their directory records collect in `central`. The
  // records are appended last because each one needs the offset of its entry, and the end record
  // needs the position and size of the whole directory.
  Bytes out, central;
  // Writes the low byte first, the byte order ZIP uses for its numbers.
  auto u16 = [](Bytes& b, std::uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
  };
  // Low half first, through u16, so 0x04034B50 comes out as the bytes 50 4B 03 04.
  auto u32 = [&](Bytes& b, std::uint32_t v) {
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
  };
  for (const auto& [name, data] : members) {
    // Must be read before the entry is written: it is where the local header starts. The header
    // takes 30 bytes, so after {"ROOT.MSG", "reply"} at offset 0 the next entry starts at 30 + 8 +
    // 5 = 43.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = Crc32(data);
    // The run of fields that the local header and the directory record share in the same order.
    // Writing both through one lambda keeps the checksum, sizes and name length of a member from
    // disagreeing between the two places.
    auto common = [&](Bytes& b) {
      u16(b, 10);
      u16(b, 0);
      u16(b, 0);
      u16(b, 0);
      u16(b, 0x21);
      u32(b, crc);
      // The compressed and the uncompressed size, equal because the members are stored as they
      // are.
      u32(b, static_cast<std::uint32_t>(data.size()));
      u32(b, static_cast<std::uint32_t>(data.size()));
      u16(b, static_cast<std::uint16_t>(name.size()));
      u16(b, 0);
    };
    u32(out, 0x04034B50);
    common(out);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), data.begin(), data.end());
    u32(central, 0x02014B50);
    u16(central, 0x031E);
    common(central);
    u16(central, 0);
    u16(central, 0);
    u16(central, 0);
    u32(central, 0x81A40000u);
    u32(central, offset);
    central.insert(central.end(), name.begin(), name.end());
  }
  // Everything written so far is local entries, so the current size is where the directory begins.
  // It must be taken before the insert below.
  const std::uint32_t cd_offset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  u32(out, 0x06054B50);
  u16(out, 0);
  u16(out, 0);
  // The member count goes in twice: entries on this disk and entries in the whole archive, the
  // same for an archive in one piece.
  u16(out, static_cast<std::uint16_t>(members.size()));
  u16(out, static_cast<std::uint16_t>(members.size()));
  u32(out, static_cast<std::uint32_t>(central.size()));
  u32(out, cd_offset);
  u16(out, 0);
  return out;
}

// Lists entries of any kind, so a directory or link left by an unpacker shows up too. Callers
// compare the result with an ordered vector and so depend on the order FindFiles returns as well
// as on the names.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> n;
  for (const auto& e : FindFiles(dir, "*", EntryKind::kAny)) n.push_back(e.name);
  return n;
}

TEST(ReplyUnpackTest, StoredPathsAreDroppedForEveryKnownUnpacker) {
  // The unpacker is recognised by its file name, whatever its directory, letter case or .exe
  // ending. For unzip a missing -j or -o goes in front; for 7z, arj and rar the command x becomes
  // e and a missing -y goes at the end; lha gets just the change of command, and pkunzip's
  // arguments stay as they are. Dropping paths can make two members share a name, and -o or -y
  // keeps the tool from stopping to ask about it.
  struct Case {
    std::string program;
    std::vector<std::string> args, expected;
  } cases[] = {
      {"/usr/bin/unzip", {"-o", "R.REP"}, {"-j", "-o", "R.REP"}},
      {"UNZIP.EXE", {"-j", "R.REP"}, {"-o", "-j", "R.REP"}},
      {"/usr/bin/7z", {"x", "R.NEW"}, {"e", "R.NEW", "-y"}},
      {"7za", {"e", "R.NEW", "-y"}, {"e", "R.NEW", "-y"}},
      {"arj", {"x", "R.NEW", "-y"}, {"e", "R.NEW", "-y"}},
      {"arj.exe", {"e", "R.REP"}, {"e", "R.REP", "-y"}},
      {"rar", {"x", "R.REP", "-y"}, {"e", "R.REP", "-y"}},
      {"lha", {"x", "R.REP"}, {"e", "R.REP"}},
      {"pkunzip.exe", {"-o", "R.REP"}, {"-o", "R.REP"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutStoredPaths(c.program, c.args), c.expected) << c.program;
}

// Runs UnpackReplyArchive with installed programs in a temporary tree, where the unpack directory
// and a directory that must stay untouched both exist before each test.
class RealUnpackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MakeDirectories(Unpacked()).ok());
    ASSERT_TRUE(MakeDirectories(Outside()).ok());
  }
  // Two levels below the temporary root, so a member named ../../plim.ini would land in the root
  // and one level less would land in upload. The tests look for strays in both places.
  std::string Unpacked() const { return JoinPath(dir.path(), "upload/unpacked"); }
  std::string Outside() const { return JoinPath(dir.path(), "outside"); }
  // Opens the unpack directory anew on each call, since a test may have removed and recreated it
  // in between. A failure to open comes back as the result's status. `code` picks the archiver, 0
  // for ZIP and 4 for ARJ in these tests, and `program` is the executable to run for it.
  Result<UnpackOutcome> Unpack(int code, ReplyKind kind, const std::string& program,
                               const std::string& archive, ArchiverSettings settings = {},
                               UnpackLimits limits = {}) {
    Result<OwnedDirectory> unpacked = OwnedDirectory::Open(Unpacked());
    if (!unpacked.ok()) return unpacked.status();
    ReplyUnpack u{HostFileSystem(), runner, settings, code, program, limits};
    return UnpackReplyArchive(u, kind, archive, *unpacked, log);
  }
  test::TempDir dir;
  SystemProcessRunner runner;
  RecordingLogSink log;
};

TEST_F(RealUnpackTest, ZipWithParentAndAbsolutePathsLandsFlatInsideWithUnzip) {
  const std::string unzip = FindProgramOnPath(HostFileSystem(), "unzip").value_or("");
  if (unzip.empty()) GTEST_SKIP() << "unzip not installed";
  const std::string absolute = JoinPath(Outside(), "abs.txt");
  const std::string archive = JoinPath(dir.path(), "upload/MUFFIN.REP");
  // Five members but four files expected: the absolute path with and without its leading slash
  // both flatten to abs.txt, so the second replaces the first. That works unattended because the
  // unpacker is told to overwrite.
  ASSERT_TRUE(WriteWholeFile(archive, StoredZip({{"ROOT.MSG", "reply"},
                                                 {"../../plim.ini", "evil"},
                                                 {absolute.substr(1), "abs"},
                                                 {absolute, "abs2"},
                                                 {"sub/dir/deep.txt", "deep"}}))
                  .ok());
  ASSERT_TRUE(Unpack(0, ReplyKind::kQwk, unzip, archive).ok());
  EXPECT_EQ(Names(Unpacked()), (std::vector<std::string>{"ROOT.MSG", "abs.txt", "deep.txt", "plim.ini"}));
  EXPECT_FALSE(PathExistsOnDisk(JoinPath(dir.path(), "plim.ini")));
  EXPECT_FALSE(PathExistsOnDisk(JoinPath(dir.path(), "upload/plim.ini")));
  EXPECT_FALSE(PathExistsOnDisk(absolute));
}

TEST_F(RealUnpackTest, SevenZipExtractCommandBecomesFlat) {
  const std::string sevenzip = FindProgramOnPath(HostFileSystem(), "7z").value_or("");
  if (sevenzip.empty()) GTEST_SKIP() << "7z not installed";
  const std::string archive = JoinPath(dir.path(), "upload/MUFFIN.NEW");
  ASSERT_TRUE(
      WriteWholeFile(archive, StoredZip({{"MUFFIN.UPL", "x"}, {"../../escape.txt", "e"}, {"d/t.msg", "t"}}))
          .ok());
  ArchiverSettings settings;
  // A configured command that would recreate stored directories, which the unpack step has to turn
  // into the flat one.
  settings.zip_unzip = "x";
  ASSERT_TRUE(Unpack(0, ReplyKind::kBlueWave, sevenzip, archive, settings).ok());
  EXPECT_FALSE(PathExistsOnDisk(JoinPath(dir.path(), "escape.txt")));
  EXPECT_FALSE(PathExistsOnDisk(JoinPath(dir.path(), "upload/escape.txt")));
  // A recreated directory such as d would fail here, as it is not a regular file. The names are
  // not pinned down, apart from MUFFIN.UPL below.
  for (const std::string& n : Names(Unpacked())) EXPECT_TRUE(IsRegularFile(JoinPath(Unpacked(), n))) << n;
  EXPECT_TRUE(IsRegularFile(JoinPath(Unpacked(), "MUFFIN.UPL")));
}

TEST_F(RealUnpackTest, ArjArchiveWithDirectoriesLandsFlat) {
  const std::string arj = FindProgramOnPath(HostFileSystem(), "arj").value_or("");
  if (arj.empty()) GTEST_SKIP() << "arj not installed";
  const std::string src = JoinPath(dir.path(), "src");
  ASSERT_TRUE(MakeDirectories(JoinPath(src, "sub")).ok());
  ASSERT_TRUE(WriteWholeFile(JoinPath(src, "sub/MUFFIN.MSG"), Bytes{'m'}).ok());
  SystemProcessRunner r;
  RunOptions o;
  // The packer runs inside src, so the member is stored with its directory as sub/MUFFIN.MSG and
  // ../MUFFIN.REP ends up in the temporary root.
  o.working_dir = src;
  ASSERT_TRUE(r.Run(arj, {"a", "-r", "-y", "../MUFFIN.REP", "sub/MUFFIN.MSG"}, o).ok());
  ASSERT_TRUE(Unpack(4, ReplyKind::kQwk, arj, JoinPath(dir.path(), "MUFFIN.REP")).ok());
  EXPECT_EQ(Names(Unpacked()), (std::vector<std::string>{"MUFFIN.MSG"}));
}

TEST_F(RealUnpackTest, SymbolicLinkMembersAreRemovedUnread) {
  const std::string unzip = FindProgramOnPath(HostFileSystem(), "unzip").value_or(""),
                    zip = FindProgramOnPath(HostFileSystem(), "zip").value_or("");
  if (unzip.empty() || zip.empty()) GTEST_SKIP() << "zip/unzip not installed";
  const std::string victim = JoinPath(Outside(), "plimuser.dat");
  ASSERT_TRUE(WriteWholeFile(victim, Bytes{'k'}).ok());
  const std::string src = JoinPath(dir.path(), "src");
  ASSERT_TRUE(MakeDirectories(src).ok());
  // The member has the name of a real reply file but points at a file outside the unpack
  // directory.
  fs::create_symlink(victim, JoinPath(src, "MUFFIN.MSG"));
  RunOptions o;
  o.working_dir = src;
  // With --symlinks zip stores the link itself. Without it the archive would hold a plain copy of
  // the target, and the test would no longer exercise links.
  ASSERT_TRUE(runner.Run(zip, {"-q", "--symlinks", "../MUFFIN.REP", "MUFFIN.MSG"}, o).ok());
  // A link among the members is no error: the unpack succeeds and the link is simply gone
  // afterwards.
  ASSERT_TRUE(Unpack(0, ReplyKind::kQwk, unzip, JoinPath(dir.path(), "MUFFIN.REP")).ok());
  EXPECT_TRUE(Names(Unpacked()).empty());
  // Shows that the removal took the link and not the file it points to.
  EXPECT_TRUE(IsRegularFile(victim));
  EXPECT_EQ(*ReadWholeFile(victim), Bytes{'k'});
}

TEST_F(RealUnpackTest, NotAnArchiveUnpacksNothing) {
  const std::string unzip = FindProgramOnPath(HostFileSystem(), "unzip").value_or("");
  if (unzip.empty()) GTEST_SKIP() << "unzip not installed";
  const std::string archive = JoinPath(dir.path(), "MUFFIN.REP");
  ASSERT_TRUE(WriteWholeFile(archive, Bytes(1000, 'z')).ok());
  // The result is still ok although unzip finds no archive in these 1000 bytes, so success alone
  // does not mean that files arrived. A caller has to look at what is in the directory.
  EXPECT_TRUE(Unpack(0, ReplyKind::kQwk, unzip, archive).ok());
  EXPECT_TRUE(Names(Unpacked()).empty());
}

TEST_F(RealUnpackTest, UnpackRefusesADirectoryThatIsNotEmpty) {
  ASSERT_TRUE(WriteWholeFile(JoinPath(Unpacked(), "left"), Bytes{}).ok());
  // /bin/true succeeds whatever its arguments, so the failure expected here does not come from the
  // program that would be run.
  EXPECT_FALSE(Unpack(0, ReplyKind::kQwk, "/bin/true", "x").ok());
  EXPECT_FALSE(Unpack(1, ReplyKind::kQwk, "/bin/true", "x").ok()) << "no archiver of code 1";
}

// An archive of `member` bytes of zeros named ROOT.MSG, packed by the real `packer`
// ("zip" or "arj"): a few hundred bytes that unpack to `member`.
std::string ZerosArchive(const test::TempDir& dir, const std::string& packer, std::uint64_t member,
                         int members = 1) {
  const std::string src = dir.Sub("bomb");
  if (!MakeDirectories(src).ok()) return {};
  // Both packers run inside the source directory, so the archive path is relative to it and lands
  // one level up. For arj, -e leaves paths out of the stored names.
  std::vector<std::string> args = packer == "zip" ? std::vector<std::string>{"-q", "-9", "../BOMB.REP"}
                                                  : std::vector<std::string>{"a", "-y", "-e", "../BOMB.REP"};
  for (int i = 0; i < members; ++i) {
    // A distinct name for each member, PART0.MSG, PART1.MSG and so on, so that they unpack side by
    // side and their sizes add up instead of one replacing another.
    const std::string name = "PART" + std::to_string(i) + ".MSG";
    Result<File> f = HostFileSystem().Create(JoinPath(src, name));
    // Extending a new, empty file yields zeros without writing them, so even a 4 MiB member costs
    // little to make.
    if (!f.ok() || !f->Truncate(member).ok()) return {};
    args.push_back(name);
  }
  SystemProcessRunner r;
  RunOptions o;
  o.working_dir = src;
  // Keeps the packer's output out of the test log. The options hold just the descriptor number, so
  // this File must stay open until Run returns. If the device cannot be opened, the output goes
  // wherever the runner sends it by default.
  Result<File> null_device = HostFileSystem().Open("/dev/null", OpenMode::kReadWrite);
  if (null_device.ok()) o.stdout_fd = null_device->fd();
  // An empty string stands for any failure, which the caller asserts against.
  return r.Run(packer, args, o).ok() ? dir.Sub("BOMB.REP") : std::string();
}

// The hard stop: what the unpacker writes counts, whatever the archive says. A file past
// the file limit is cut there and the archive refused; files that each fit but together
// pass the total are refused too; an archive exactly at the limits unpacks.
TEST_F(RealUnpackTest, ArchivesPastTheLimitsAreRefusedWithTheRealUnpackers) {
  // 262144 bytes for one file and 614400 for the archive. Four members of 204800 each fit the
  // first but make 819200 together, past the second; two of 262144 sit exactly on the first and
  // make 524288, within the second.
  const UnpackLimits limits{256 * 1024, 600 * 1024};
  struct Case {
    const char* packer;
    const char* unpacker;
    int code;
    std::uint64_t member;
    int members;
    UnpackOutcome expected;
    // The middle part of the expected log line; null where the archive is accepted and no line is
    // checked.
    const char* log;
  } cases[] = {
      {"zip", "unzip", 0, 4 << 20, 1, UnpackOutcome::kPastLimit,
       "262144 bytes in one file (UploadFileLimit)"},
      {"arj", "arj", 4, 4 << 20, 1, UnpackOutcome::kPastLimit, "262144 bytes in one file (UploadFileLimit)"},
      {"zip", "unzip", 0, 200 * 1024, 4, UnpackOutcome::kPastLimit, "614400 bytes in all (UploadTotalLimit)"},
      {"arj", "arj", 4, 200 * 1024, 4, UnpackOutcome::kPastLimit, "614400 bytes in all (UploadTotalLimit)"},
      {"zip", "unzip", 0, 256 * 1024, 2, UnpackOutcome::kUnpacked, nullptr},
      {"arj", "arj", 4, 256 * 1024, 2, UnpackOutcome::kUnpacked, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unpacker) + " " + std::to_string(c.members) + " x " +
                 std::to_string(c.member));
    const std::string unpacker = FindProgramOnPath(HostFileSystem(), c.unpacker).value_or("");
    // A missing tool passes over its own cases and leaves the other archiver's to run, where
    // GTEST_SKIP would end the whole test.
    if (unpacker.empty() || !FindProgramOnPath(HostFileSystem(), c.packer)) continue;
    // Fresh for each case, because ZerosArchive uses the same directory and archive names every
    // time.
    test::TempDir work;
    const std::string archive = ZerosArchive(work, c.packer, c.member, c.members);
    ASSERT_FALSE(archive.empty());
    // Unpacking refuses a directory with anything in it, so the files of the previous case have to
    // go first.
    ASSERT_TRUE(RemoveTree(Unpacked()).ok() && MakeDirectories(Unpacked()).ok());
    // Cleared so that the last line checked below can only come from this case.
    log.lines.clear();
    Result<UnpackOutcome> got = Unpack(c.code, ReplyKind::kQwk, unpacker, archive, {}, limits);
    // Passing a limit is an outcome of a run that worked, not an error status.
    ASSERT_TRUE(got.ok()) << got.status().ToString();
    EXPECT_EQ(*got, c.expected);
    // A file that was cut may hold one byte more than the limit, 262145 here, but no more, however
    // large the member was.
    for (const DirEntry& e : FindFiles(Unpacked(), "*")) EXPECT_LE(e.size, limits.file_bytes + 1) << e.name;
    if (c.log) {
      ASSERT_FALSE(log.lines.empty());
      EXPECT_EQ(log.lines.back(),
                std::string("Upload: BOMB.REP unpacks to more than ") + c.log + "; refused");
    }
  }
}

TEST(ReplyFilesTest, UploadDirectoryIsEmptiedWithoutFollowingLinks) {
  test::TempDir dir;
  const std::string keep = JoinPath(dir.path(), "keep");
  ASSERT_TRUE(MakeDirectories(keep).ok());
  ASSERT_TRUE(WriteWholeFile(JoinPath(keep, "f"), Bytes{'1'}).ok());
  ASSERT_TRUE(MakeDirectories(JoinPath(dir.path(), "work")).ok());
  auto first = PrepareUploadDirectory(HostFileSystem(), JoinPath(dir.path(), "work"), 3);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->root, JoinPath(dir.path(), "work/upload3"));
  ASSERT_TRUE(WriteWholeFile(JoinPath(first->received, "OLD.REP"), Bytes{'o'}).ok());
  // A link to a directory with a file in it: emptying by recursion through the link would delete
  // keep/f.
  fs::create_symlink(keep, JoinPath(first->unpacked, "link"));
  // The same number gives the same directory, so this call has to clear what the first upload left
  // in both subdirectories.
  auto second = PrepareUploadDirectory(HostFileSystem(), JoinPath(dir.path(), "work"), 3);
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(Names(second->received).empty());
  EXPECT_TRUE(Names(second->unpacked).empty());
  EXPECT_TRUE(IsRegularFile(JoinPath(keep, "f")));
  EXPECT_TRUE(RemoveUploadDirectory(*second).ok());
  EXPECT_FALSE(PathExistsOnDisk(second->root));
}

TEST(ReplyFilesTest, ReplyFilesAreFoundInAnyCaseByTheNameCutTo8) {
  test::TempDir dir;
  ASSERT_TRUE(WriteWholeFile(JoinPath(dir.path(), "longboar.rep"), Bytes{}).ok());
  ASSERT_TRUE(WriteWholeFile(JoinPath(dir.path(), "Other.Msg"), Bytes{}).ok());
  // LONGBOARDBBS is cut to LONGBOAR and matched without regard to case. The path returned has the
  // spelling found on disk, not the one asked for.
  EXPECT_EQ(FindReplyFile(HostFileSystem(), dir.path(), "LONGBOARDBBS", "REP"),
            JoinPath(dir.path(), "longboar.rep"));
  EXPECT_EQ(FindReplyFile(HostFileSystem(), dir.path(), "other", "msg"), JoinPath(dir.path(), "Other.Msg"));
  // Both the name and the extension must match: longboar exists here just as .rep, and the one
  // .Msg file has another name.
  EXPECT_FALSE(FindReplyFile(HostFileSystem(), dir.path(), "LONGBOARDBBS", "MSG").has_value());
  EXPECT_EQ(ReplyFileName("longboardbbs", "new"), "LONGBOAR.NEW");
}

TEST(ReplyFilesTest, PlainNames) {
  // Dots are refused only when they are the whole name, "." or "..", so "..a" is accepted.
  for (const char* ok : {"00000.MSG", "a", "x y.txt", "..a"}) EXPECT_TRUE(IsPlainReplyFileName(ok)) << ok;
  // Either kind of slash, a colon, a control character or an empty name is enough for refusal, on
  // whatever host the test runs.
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:X", "/etc/passwd", "a\nb"})
    EXPECT_FALSE(IsPlainReplyFileName(bad)) << bad;
}

TEST(ReplyFilesTest, BadFolderKeepsEveryPacketUnderAUniqueName) {
  test::TempDir dir;
  RecordingLogSink log;
  const std::string work = JoinPath(dir.path(), "work");
  ASSERT_TRUE(MakeDirectories(work).ok());
  Result<OwnedDirectory> work_dir = OwnedDirectory::Open(work), from = OwnedDirectory::Open(dir.path());
  ASSERT_TRUE(work_dir.ok() && from.ok());
  std::vector<std::string> kept;
  // The same file name three times with different contents, '0', '1' and '2', so a packet that
  // replaced an earlier one would be noticed.
  for (int i = 0; i < 3; ++i) {
    const std::string f = JoinPath(dir.path(), "MUFFIN.REP");
    ASSERT_TRUE(WriteWholeFile(f, Bytes{static_cast<std::uint8_t>('0' + i)}).ok());
    auto r = KeepInBadFolder(*work_dir, *from, "MUFFIN.REP", log);
    ASSERT_TRUE(r.ok());
    kept.push_back(*r);
    // The packet is moved, not copied: its old name is free again for the next round.
    EXPECT_FALSE(PathExistsOnDisk(f));
  }
  // The suffix counts from 1, so round i is kept as .(i + 1), and the second packet, holding '1',
  // is MUFFIN.REP.2.
  EXPECT_EQ(kept[0], JoinPath(work, "bad/MUFFIN.REP.1"));
  EXPECT_EQ(kept[2], JoinPath(work, "bad/MUFFIN.REP.3"));
  EXPECT_EQ(*ReadWholeFile(kept[1]), Bytes{'1'});
  EXPECT_EQ(log.lines.back(), "Reply packet kept as " + kept[2]);
}

}  // namespace
}  // namespace plim
