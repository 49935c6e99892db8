/*
 * Checks how an archiver code and the settings become a command line, and what packing and
 * unpacking do around the program they run. The table tests look up an archiver by its code and
 * compare the text tail and the argument lists built from it. The fixture tests hand the calls a
 * recording runner, so no archiver starts and the command, working directory and streams can be
 * read afterwards. Packing deletes its list file on success and on the failures tried here, so a
 * job has to write the list anew before each call.
 */
#include "packets/archiver.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/host_files.h"
#include "support/recording_process_runner.h"
#include "support/temp_dir.h"

namespace plim::test {
namespace {

TEST(ArchiverTableTest, CommandTailsAndArgumentsPerCode) {
  const ArchiverSettings defaults;
  struct Case {
    int code;
    const char* shown;
    const char* tail;
    std::vector<std::string> args;
  };
  // The tail and the argument list are two forms of one command: for code 0 the tail starts with a
  // space and splits at its spaces into three arguments.
  const Case cases[] = {
      {0, " ZIP", " -a BBSNAME.QWK @qwklist", {"-a", "BBSNAME.QWK", "@qwklist"}},
      {2, " LHA", " a /m BBSNAME.QWK @qwklist", {"a", "/m", "BBSNAME.QWK", "@qwklist"}},
      {3, " RAR", " a /y BBSNAME.QWK @qwklist", {"a", "/y", "BBSNAME.QWK", "@qwklist"}},
      {4, " ARJ", " a /m1 BBSNAME.QWK !qwklist", {"a", "/m1", "BBSNAME.QWK", "!qwklist"}},
  };
  for (const Case& c : cases) {
    std::optional<Archiver> a = LookupArchiver(defaults, c.code);
    ASSERT_TRUE(a.has_value()) << c.code;
    EXPECT_EQ(a->shown_name, c.shown);
    EXPECT_EQ(ArchiveCommandTail(*a, "BBSNAME.QWK", "qwklist"), c.tail);
    EXPECT_EQ(ArchiveArguments(*a, "BBSNAME.QWK", "qwklist"), c.args);
  }
  // Codes 1 and 5 have no archiver, so a caller has to test the result before using it.
  EXPECT_FALSE(LookupArchiver(defaults, 1).has_value());
  EXPECT_FALSE(LookupArchiver(defaults, 5).has_value());
  EXPECT_EQ(LookupArchiver(defaults, 0)->unpack_program, "pkunzip.exe");
  EXPECT_EQ(LookupArchiver(defaults, 4)->unpack_program, "arj.exe");
}

TEST(ArchiverTableTest, SeveralAddSwitchesPassThrough) {
  ArchiverSettings s;
  // Two switches in one setting must reach the program as two arguments, not as the single
  // argument "-a -ex".
  s.zip_add = "-a -ex";
  const Archiver a = *LookupArchiver(s, 0);
  EXPECT_EQ(ArchiveCommandTail(a, "P.QWK", "qwklist"), " -a -ex P.QWK @qwklist");
  EXPECT_EQ(ArchiveArguments(a, "P.QWK", "qwklist"),
            (std::vector<std::string>{"-a", "-ex", "P.QWK", "@qwklist"}));
}

TEST(ArchiverTableTest, UnpackArgumentsForReplies) {
  const ArchiverSettings s;
  struct Case {
    int code;
    std::vector<std::string> qwk;
    std::vector<std::string> bluewave;
  };
  // The -y switch depends on the packet format: RAR gets it for QWK and ARJ for BlueWave, in both
  // cases after the archive name.
  const Case cases[] = {
      {0, {"-o", "R.REP"}, {"-)", "R.REP"}},
      {2, {"e", "/m", "R.REP"}, {"e", "R.REP"}},
      {3, {"e", "R.REP", "-y"}, {"e", "R.REP"}},  // no -y for a BlueWave reply
      {4, {"e", "R.REP"}, {"e", "R.REP", "-y"}},
  };
  for (const Case& c : cases) {
    const Archiver a = *LookupArchiver(s, c.code);
    EXPECT_EQ(QwkUnpackArguments(a, "R.REP"), c.qwk) << c.code;
    EXPECT_EQ(BlueWaveUnpackArguments(a, "R.REP"), c.bluewave) << c.code;
  }
}

class ArchivePacketTest : public ::testing::Test {
 protected:
  // Each call writes the list file again because ArchivePacket deletes it; the loop over failures
  // relies on this.
  ArchiveJob Job(int code) {
    dir_.Write("qwklist", "control.dat\n");
    return ArchiveJob{"/usr/bin/packer", code, "BBSNAME.QWK", "qwklist", dir_.path()};
  }
  TempDir dir_;
  RecordingProcessRunner runner_;
  ArchiverSettings settings_;
};

TEST_F(ArchivePacketTest, RunsArchiverInWorkDirectoryAndDeletesList) {
  bool list_there = false;
  // The callback looks for the list during the run. A check afterwards could not tell a list
  // deleted too early from one deleted on time.
  runner_.on_run = [&](const RecordedCommand&) { list_there = IsRegularFile(dir_.Sub("qwklist")); };
  EXPECT_TRUE(ArchivePacket(HostFileSystem(), runner_, settings_, Job(4)));
  ASSERT_EQ(runner_.commands.size(), 1u);
  EXPECT_EQ(runner_.commands[0].Line(), "/usr/bin/packer a /m1 BBSNAME.QWK !qwklist");
  EXPECT_EQ(runner_.commands[0].options.working_dir, dir_.path());
  // The archiver never inherits the door's standard streams (the caller's line).
  EXPECT_GE(runner_.commands[0].options.stdin_fd, 0);
  EXPECT_GE(runner_.commands[0].options.stdout_fd, 0);
  EXPECT_GE(runner_.commands[0].options.stderr_fd, 0);
  EXPECT_TRUE(list_there);
  EXPECT_FALSE(PathExistsOnDisk(dir_.Sub("qwklist")));
}

TEST_F(ArchivePacketTest, FailuresReturnFalseAndStillDeleteList) {
  // A nonzero exit code, a program that did not start and one ended by a signal must all come back
  // as false.
  const ProcessResult results[] = {{ProcessResult::Kind::kExited, 1},
                                   {ProcessResult::Kind::kCouldNotStart, -1},
                                   {ProcessResult::Kind::kSignalled, 9}};
  for (const ProcessResult& r : results) {
    runner_.PushResult(r);
    EXPECT_FALSE(ArchivePacket(HostFileSystem(), runner_, settings_, Job(0)));
    EXPECT_FALSE(PathExistsOnDisk(dir_.Sub("qwklist")));
  }
}

// An unknown code is turned away before the runner is called, yet the list is still deleted.
TEST_F(ArchivePacketTest, UnknownCodeRunsNothing) {
  EXPECT_FALSE(ArchivePacket(HostFileSystem(), runner_, settings_, Job(1)));
  EXPECT_TRUE(runner_.commands.empty());
  EXPECT_FALSE(PathExistsOnDisk(dir_.Sub("qwklist")));
}

TEST_F(ArchivePacketTest, UnpackRunsInAnEmptyDirectoryOnly) {
  TempDir unpack;
  ProcessResult result;
  ASSERT_TRUE(UnpackQwkReply(HostFileSystem(), runner_, settings_, 3, "/usr/bin/rar", "/start/BBS.REP",
                             unpack.path(), &result)
                  .ok());
  ASSERT_EQ(runner_.commands.size(), 1u);
  EXPECT_EQ(runner_.commands[0].Line(), "/usr/bin/rar e /start/BBS.REP -y");
  EXPECT_EQ(runner_.commands[0].options.working_dir, unpack.path());
  // The result pointer may be left out, as here, when the returned status is enough.
  ASSERT_TRUE(UnpackBlueWaveReply(HostFileSystem(), runner_, settings_, 3, "/usr/bin/rar", "/start/BBS.NEW",
                                  unpack.path())
                  .ok());
  EXPECT_EQ(runner_.commands[1].Line(), "/usr/bin/rar e /start/BBS.NEW");

  unpack.Write("plimuser.dat", "x");
  // A directory that already holds a file is refused as invalid, while one that does not exist
  // gives kNotFound.
  EXPECT_EQ(UnpackQwkReply(HostFileSystem(), runner_, settings_, 0, "unzip", "/start/BBS.REP", unpack.path())
                .kind(),
            ErrorKind::kInvalid);
  EXPECT_EQ(UnpackBlueWaveReply(HostFileSystem(), runner_, settings_, 0, "unzip", "/start/BBS.NEW",
                                unpack.path() + "/nope")
                .kind(),
            ErrorKind::kNotFound);
  EXPECT_EQ(
      UnpackQwkReply(HostFileSystem(), runner_, settings_, 1, "x", "/start/BBS.REP", unpack.path()).kind(),
      ErrorKind::kInvalid);
  // The count is still two, from the accepted calls above: the refused ones never reached the
  // runner.
  EXPECT_EQ(runner_.commands.size(), 2u);
}

}  // namespace
}  // namespace plim::test
