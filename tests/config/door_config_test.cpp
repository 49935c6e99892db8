/*
 * Pins how the door's INI text becomes a DoorConfig: the default of each setting, the odd rules of
 * the flags, number ranges, which texts may be cut, and the mapping of drive letters to host
 * paths. Most tests feed text from memory through Load; the last three write a real plim.ini into
 * a temporary directory and read it through the host file system. Paths that are not set are built
 * from the start directory, so the tests pass one in or change into it.
 */
#include "config/door_config.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// The current directory as the system names it after changing into `dir`.
std::string CurrentDirectoryOf(const std::string& dir) {
  // The current directory belongs to the whole process, so the old one is put back before
  // returning. If the change fails, the result is empty and there is nothing to put back.
  std::string old = CurrentDirectory();
  if (!ChangeDirectory(dir).ok()) return {};
  std::string here = CurrentDirectory();
  (void)ChangeDirectory(old);
  return here;
}

// The header comes first because keys ahead of a section header are not found. The body needs its
// own line ends.
DoorConfig Load(const std::string& body, const std::string& start = "C:\\DOOR") {
  return LoadDoorConfig(ProfileText::FromBytes("[general]\n" + body), start);
}

// An empty profile makes every lookup fall back to its default. Three paths come from the start
// directory: the work directory adds "\work", the log path adds only a backslash, and the
// destination is the start directory itself.
TEST(DoorConfigTest, DefaultsWithoutAFile) {
  DoorConfig c = LoadDoorConfig(ProfileText(), "C:\\DOOR");
  EXPECT_TRUE(c.qwk_type);
  EXPECT_TRUE(c.set_last_read);
  EXPECT_EQ(c.welcome, "");
  EXPECT_EQ(c.main_zone, 0);
  EXPECT_EQ(c.blue_freqs, 1);
  EXPECT_EQ(c.work_directory, "C:\\DOOR\\work");
  EXPECT_EQ(c.log_path, "C:\\DOOR\\");
  EXPECT_EQ(c.log_file, "Plim.log");
  EXPECT_EQ(c.dst_path, "C:\\DOOR");
  EXPECT_EQ(c.prm_path, "c:\\max\\max.prm");
  EXPECT_EQ(c.last_user_path, "");
  EXPECT_FALSE(c.plain_menu);
  EXPECT_EQ(c.zip_compress, "pkzip.exe");
  EXPECT_EQ(c.zip_add, "-a");
  EXPECT_EQ(c.zip_uncompress, "pkunzip.exe");
  EXPECT_EQ(c.zip_unzip, "-)");
  EXPECT_EQ(c.arj_compress, "arj.exe");
  EXPECT_EQ(c.arj_add, "a /m1");
  EXPECT_EQ(c.unarj, "e");
  EXPECT_EQ(c.lha_compress, "lha.exe");
  EXPECT_EQ(c.lha_add, "a /m");
  EXPECT_EQ(c.unlha, "e");
  EXPECT_EQ(c.rar_compress, "rar.exe");
  EXPECT_EQ(c.rar_add, "a /y");
  EXPECT_EQ(c.unrar, "e");
  EXPECT_TRUE(c.no_config);
  EXPECT_TRUE(c.net_crash);
  EXPECT_FALSE(c.mail_attach);
  EXPECT_FALSE(c.kill_sent);
  EXPECT_FALSE(c.hold);
  EXPECT_TRUE(c.immediate);
  EXPECT_TRUE(c.freq);
  EXPECT_FALSE(c.direct);
  EXPECT_EQ(c.uucp_base, "");
  EXPECT_FALSE(c.debug);
  EXPECT_EQ(c.default_password, "GRAVYBOT");
  // With no drive key set, the drive letter is simply dropped and the path starts at the host's
  // root.
  EXPECT_EQ(c.drives.ToHost("C:\\MAX"), "/MAX");
}

TEST(DoorConfigTest, HostStartDirectory) {
  DoorConfig c = LoadDoorConfig(ProfileText(), "/srv/door");
  // The join uses a backslash even after a host path; ToHost turns the mixed form into plain
  // slashes, as the last check shows.
  EXPECT_EQ(c.work_directory, "/srv/door\\work");
  EXPECT_EQ(c.log_path, "/srv/door\\");
  EXPECT_EQ(c.dst_path, "/srv/door");
  PathMap none;
  EXPECT_EQ(none.ToHost(c.work_directory), "/srv/door/work");
}

// One INI line, the flag it sets and the value wanted; the member pointer lets a single loop check
// different flags.
struct FlagCase {
  const char* line;
  bool DoorConfig::*field;
  bool want;
};

TEST(DoorConfigTest, FlagsFollowTheirRules) {
  // A flag compares its text with one exact upper-case word, and some flags are true when the text
  // differs from it. So qwktype is true only for "FALSE", while direct is false only for "FALSE",
  // and "direct=false" therefore turns it on. Changing a comparison to ignore case would flip such
  // rows.
  const FlagCase cases[] = {
      {"qwktype=FALSE", &DoorConfig::qwk_type, true},
      {"qwktype=false", &DoorConfig::qwk_type, false},
      {"qwktype=TRUE", &DoorConfig::qwk_type, false},
      {"qwktype=NO", &DoorConfig::qwk_type, false},
      {"Debug=YES", &DoorConfig::debug, false},
      {"Debug=TRUE", &DoorConfig::debug, true},
      {"plainmenu=TRUE", &DoorConfig::plain_menu, false},
      {"plainmenu=YES", &DoorConfig::plain_menu, true},
      {"KillSent=true", &DoorConfig::kill_sent, false},
      {"KillSent=TRUE", &DoorConfig::kill_sent, true},
      {"direct=false", &DoorConfig::direct, true},
      {"direct=FALSE", &DoorConfig::direct, false},
      {"immediate=FALSE", &DoorConfig::immediate, false},
      {"immediate=no", &DoorConfig::immediate, true},
      {"freq=FALSE", &DoorConfig::freq, false},
      {"netcrash=TRUE", &DoorConfig::net_crash, false},
      {"netcrash=FALSE", &DoorConfig::net_crash, true},
      {"setlastread=TRUE ", &DoorConfig::set_last_read, false},  // trailing blank
      {"setlastread=FALSE", &DoorConfig::set_last_read, false},
      {"setlastread=TRUE", &DoorConfig::set_last_read, true},
      {"mailattach=true", &DoorConfig::mail_attach, true},
      {"mailattach=TRUE", &DoorConfig::mail_attach, false},
      {"hold=TRUE", &DoorConfig::hold, true},
      {"hold=true", &DoorConfig::hold, false},
      {"noconfig=FALSE", &DoorConfig::no_config, false},
      {"noconfig=", &DoorConfig::no_config, true},  // empty value: the default "TRUE"
      {"NOCONFIG=TRUE", &DoorConfig::no_config, true},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(std::string(c.line) + "\n").*c.field, c.want) << c.line;
}

TEST(DoorConfigTest, TextsAndNumbers) {
  // Covers empty values, long texts, numbers out of range or malformed, and a key given twice in
  // different letter case.
  DoorConfig c = Load(
      "Welcome=\n"
      "LogFile=\n"
      "Latest=" +
      std::string(30, 'L') +
      "\n"
      "BBSCity=Hometown of the long name\n"
      "MainZone=70000\n"
      "mainnet=2x\n"
      "mainnode=-5\n"
      "bluefreqs=3\n"
      "PrmPath=" +
      std::string(100, 'p') +
      "\n"
      "WorkDirectory=c:\\door\\work\n"
      "WORKDIRECTORY=second\n"
      "UUCPGate=1:2/3.4\n"
      "zipcompress=7z a -tzip\n"
      "DefaultPassword=SECRET\n");
  EXPECT_EQ(c.welcome, "");
  // An empty value counts as a missing one, so the default name comes back.
  EXPECT_EQ(c.log_file, "Plim.log");
  EXPECT_EQ(c.latest, std::string(30, 'L'));
  EXPECT_EQ(c.bbs_city, "Hometown of the long");  // a text shown in packets keeps its 20
  // Only the low 16 bits are kept: 70000 - 65536 = 4464.
  EXPECT_EQ(c.main_zone, 4464);
  // "2x" is not wholly a number, so the default 0 is used rather than the leading 2.
  EXPECT_EQ(c.main_net, 0);
  EXPECT_EQ(c.main_node, -5);
  EXPECT_EQ(c.blue_freqs, 3);
  EXPECT_EQ(c.prm_path, std::string(100, 'p'));
  // Key names ignore case, so both lines name the same key, and the first one wins.
  EXPECT_EQ(c.work_directory, "c:\\door\\work");
  EXPECT_EQ(c.uucp_gate, "1:2/3.4");
  EXPECT_EQ(c.zip_compress, "7z a -tzip");
  EXPECT_EQ(c.default_password, "SECRET");
}

// The unpack limits are megabytes from 1 to a terabyte; anything else keeps the default,
// never a wrapped or zero limit.
TEST(DoorConfigTest, UploadLimitsInMegabytes) {
  DoorConfig d = Load("");
  EXPECT_EQ(d.upload_file_limit_mb, 64u);
  EXPECT_EQ(d.upload_total_limit_mb, 256u);
  const struct {
    const char* value;
    std::uint32_t file_mb;
  } cases[] = {{"8", 8},        {" 70000 ", 70000},  {"1048576", 1048576}, {"0", 64}, {"-5", 64},
               {"1048577", 64}, {"99999999999", 64}, {"12MB", 64},         {"", 64}};
  for (const auto& c : cases) {
    // Both keys get the same value, so that one table covers both limits although their defaults
    // differ.
    DoorConfig got = Load(std::string("UploadFileLimit=") + c.value + "\nUploadTotalLimit=" + c.value + "\n");
    EXPECT_EQ(got.upload_file_limit_mb, c.file_mb) << c.value;
    EXPECT_EQ(got.upload_total_limit_mb, c.file_mb == 64 ? 256u : c.file_mb) << c.value;
  }
}

// A value that names a file or a program, or holds a program's switches, is never cut: cut,
// "/srv/bbs/doors/plim/welcome.txt" names the start directory, whose every file an archiver
// would then pack.
TEST(DoorConfigTest, FileAndProgramNamesAreNeverCut) {
  // The prefix has 20 characters, the length at which bbs_city is cut, and the whole directory has
  // 321, so a longer fixed limit would show up as well.
  const std::string dir = "/srv/bbs/doors/plim/" + std::string(300, 'd') + "/";
  struct Case {
    const char* key;
    std::string value;
    std::string DoorConfig::*field;
  };
  const Case cases[] = {
      {"Welcome", "/srv/bbs/doors/plim/welcome.txt", &DoorConfig::welcome},
      {"Latest", dir + "latest.txt", &DoorConfig::latest},
      {"Logoff", dir + "logoff.txt", &DoorConfig::logoff},
      {"Files", dir + "newfiles.txt", &DoorConfig::files},
      {"WorkDirectory", dir + "work", &DoorConfig::work_directory},
      {"LogPath", dir, &DoorConfig::log_path},
      {"LogFile", "plim-node-one-of-the-big-board.log" + std::string(40, 'x'), &DoorConfig::log_file},
      {"DstPath", dir + "downloads", &DoorConfig::dst_path},
      {"PrmPath", dir + "max.prm", &DoorConfig::prm_path},
      {"LastUserPath", dir, &DoorConfig::last_user_path},
      {"zipcompress", "/usr/local/p7zip/bin/7z", &DoorConfig::zip_compress},
      {"zipadd", "a -tzip -mx=9 -mmt=off -bd", &DoorConfig::zip_add},
      {"zipuncompress", "/usr/local/infozip/bin/unzip", &DoorConfig::zip_uncompress},
      {"zipunzip", "-o -qq -C -LL -aa -X -D", &DoorConfig::zip_unzip},
      {"arjcompress", "/opt/arj/bin/arj-3.10.22", &DoorConfig::arj_compress},
      {"arjadd", "a -m1 -y -i -e -jyc -jm", &DoorConfig::arj_add},
      {"unarj", "e -y -i -jyc -jm -hf -v", &DoorConfig::unarj},
      {"lhacompress", "/opt/lhasa/bin/lha-1.14i", &DoorConfig::lha_compress},
      {"lhaadd", "a -m -q -z -x -t -w -g", &DoorConfig::lha_add},
      {"unlha", "e -q -z -x -t -w -m -g", &DoorConfig::unlha},
      {"rarcompress", "/opt/rarlab/bin/rar-6.2", &DoorConfig::rar_compress},
      {"raradd", "a -y -ep -idq -m5 -inul", &DoorConfig::rar_add},
      {"unrar", "e -y -ep -idq -inul -o+", &DoorConfig::unrar},
  };
  for (const Case& k : cases) {
    // A value of 20 characters or fewer would pass even if it were cut at 20, so a row that proves
    // nothing stops the test.
    ASSERT_GT(k.value.size(), 20u) << k.key;
    EXPECT_EQ(Load(std::string(k.key) + "=" + k.value + "\n").*k.field, k.value) << k.key;
  }
}

TEST(DoorConfigTest, DriveKeysMapDriveLetters) {
  // The trailing slash of "/srv/bbs/" is not doubled when the rest is joined, blanks around a
  // value are dropped, and an empty DriveQ acts like a drive that is not mapped.
  DoorConfig c = Load("DriveC=/srv/bbs/\ndrivee= /mnt/e \nDriveQ=\n");
  EXPECT_EQ(c.drives.ToHost("C:\\MAX\\MAX.PRM"), "/srv/bbs/MAX/MAX.PRM");
  EXPECT_EQ(c.drives.ToHost("e:\\files"), "/mnt/e/files");
  EXPECT_EQ(c.drives.ToHost("Q:\\x"), "/x");
}

TEST(DoorConfigTest, ReadsTheFileOnDiskWithCrLf) {
  test::TempDir dir;
  // The section name differs in case from the one looked up, and the lines end in CR LF; a CR left
  // on a value would break the log file name and the DriveC path.
  dir.Write("plim.ini",
            "; sample\r\n[General]\r\nLogFile=door.log\r\nqwktype=TRUE\r\nDriveC=" + dir.path() + "\r\n");
  DoorConfig c = LoadDoorConfig(HostFileSystem(), dir.Sub("plim.ini"), dir.path());
  EXPECT_EQ(c.log_file, "door.log");
  EXPECT_FALSE(c.qwk_type);
  EXPECT_EQ(c.drives.ToHost("C:\\X"), dir.path() + "/X");
  // A file that does not exist is no error: the load returns the defaults.
  DoorConfig missing = LoadDoorConfig(HostFileSystem(), dir.Sub("none.ini"), dir.path());
  EXPECT_EQ(missing.log_file, "Plim.log");
}

TEST(DoorConfigTest, PlimIniOfTheStartDirectory) {
  test::TempDir dir;
  dir.Write("plim.ini", "[general]\nBBSCity=Here\n");
  std::string old = CurrentDirectory();
  ASSERT_TRUE(ChangeDirectory(dir.path()).ok());
  // This overload takes no path: it reads plim.ini from the current directory and uses that
  // directory as the start, so it must run between the two changes.
  DoorConfig c = LoadDoorConfig(HostFileSystem());
  // The old directory is restored before the values are checked, so a failed check does not leave
  // later tests in the temporary one.
  ASSERT_TRUE(ChangeDirectory(old).ok());
  EXPECT_EQ(c.bbs_city, "Here");
  // Compared with the system's own name for the directory, because dir.path() may spell it
  // differently, for example through a link.
  EXPECT_EQ(c.dst_path, CurrentDirectoryOf(dir.path()));
  EXPECT_EQ(c.work_directory, c.dst_path + "\\work");
}

TEST(DoorConfigTest, PerKeyReadsGiveTheSameValues) {
  // The in-memory lookups must equal one ReadProfileString per key on the same file.
  test::TempDir dir;
  // Welcome and mainnet stand only under [other], yet are found, because a lookup starts at
  // [general] and runs on through later sections. LogFile stands in both, and the first one,
  // a.log, wins.
  std::string ini = "[general]\nLogFile=a.log\n[other]\nWelcome=w.txt\nLogFile=b.log\nmainnet=12\n";
  dir.Write("plim.ini", ini);
  DoorConfig c = LoadDoorConfig(HostFileSystem(), dir.Sub("plim.ini"), "C:\\D");
  EXPECT_EQ(c.log_file,
            ReadProfileString(HostFileSystem(), dir.Sub("plim.ini"), "general", "LogFile", "Plim.log"));
  EXPECT_EQ(c.welcome, ReadProfileString(HostFileSystem(), dir.Sub("plim.ini"), "general", "Welcome", ""));
  EXPECT_EQ(c.welcome, "w.txt");
  EXPECT_EQ(c.main_net, ReadProfileInt(HostFileSystem(), dir.Sub("plim.ini"), "general", "mainnet", 0));
  EXPECT_EQ(c.main_net, 12);
}

}  // namespace
}  // namespace plim
