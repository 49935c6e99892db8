// The session loaders on real (and spoiled) fixture files: what the failure table says.
#include <gtest/gtest.h>

#include "bbs_fixture.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/process_end.h"
#include "support/exit_code_of.h"

namespace plim {
namespace {

using test::ExitCodeOf;

// Runs the session loaders through ExitCodeOf, which gives the exit code when a loader ends the
// door and -1 when it returns, and compares the logged errors as "text|level|fatal or go on".
// Where a fixture BBS is built, it is loaded intact first; a test then changes a file or a
// parameter and calls one loader again. The exit code and the log entry are separate results, so a
// failure may have either without the other.
struct RecordingErrors : ErrorLogger {
  void ErrorLog(const std::string& m, int level, bool fatal) override {
    entries.push_back(m + "|" + std::to_string(level) + "|" + (fatal ? "fatal" : "go on"));
  }
  std::vector<std::string> entries;
};

constexpr char kBbs[] =
    "class Normal 10\narea One\n  access Normal\nlastuser 7\n  name Seven\n  minutes 33\n";

// Runs the loaders in session order on a configuration file that does not exist. The first failure
// is survived, and its empty parameters cause the next.
TEST(LoadersTest, MissingConfigurationGoesOnThenTheIndexEndsTheDoor) {
  test::TempDir dir;
  PrmSource source(HostFileSystem(), dir.Sub("nothere.prm"), dir.path(), PathMap());
  BbsData bbs{HostFileSystem()};
  RecordingErrors errors;
  RecordingLogSink log;
  EXPECT_EQ(ExitCodeOf([&] { LoadBbsParameters(source, bbs, errors); }), -1);
  EXPECT_EQ(errors.entries,
            std::vector<std::string>{"IO error on  " + dir.Sub("nothere.prm") + "|255|go on"});
  EXPECT_EQ(bbs.params.area_file_base, "");
  // The area file base is empty, so the name tried is just ".idx". The entry says "go on", yet the
  // loader ends the door with 100.
  EXPECT_EQ(ExitCodeOf([&] { LoadAreaIndex(source, bbs, log, errors); }), 100);
  EXPECT_EQ(errors.entries.back(), "IO error on .idx|255|go on");
  EXPECT_EQ(ExitCodeOf([&] { LoadAccessClasses(source, bbs, errors); }), 254);
  EXPECT_EQ(errors.entries.back(), "io error on access.dat|255|go on");
}

TEST(LoadersTest, LastUserReadsTheTimeLeftAndFailsByTheTable) {
  test::LoadedBbs fx;
  fx.Build(kBbs);
  RecordingErrors errors;
  EXPECT_EQ(ExitCodeOf([&] { LoadLastUser(*fx.source, fx.bbs, 7, errors); }), -1);
  ASSERT_TRUE(fx.bbs.last_user.has_value());
  EXPECT_EQ(fx.bbs.last_user->minutes_remaining, 33);
  EXPECT_EQ(BaseName(fx.bbs.last_user_file_path), "lastus07.bbs");
  // Node 8 has no lastuser entry in kBbs, so its file is missing.
  EXPECT_EQ(ExitCodeOf([&] { LoadLastUser(*fx.source, fx.bbs, 8, errors); }), 255);
  EXPECT_EQ(errors.entries.back(), "IO error on lastus08.bbs|255|fatal");
  // A file of 459 bytes opens but is too short for a record, which ends with 100 instead of the
  // 255 of a missing file.
  ASSERT_TRUE(WriteWholeFile(JoinPath(fx.built.system_dir_host, "lastus07.bbs"), Bytes(459, 0)).ok());
  EXPECT_EQ(ExitCodeOf([&] { LoadLastUser(*fx.source, fx.bbs, 7, errors); }), 100);
}

TEST(LoadersTest, WrongClassIdentifierEndsWith254) {
  test::LoadedBbs fx;
  fx.Build(kBbs);
  std::string path = fx.bbs.class_file_path;
  auto bytes = ReadWholeFile(path);
  ASSERT_TRUE(bytes.ok());
  // Overwrites the first four bytes, where the identifier stands, and leaves the rest of the file
  // as built.
  StoreU32(bytes->data(), 0x8F7C9320);
  ASSERT_TRUE(WriteWholeFile(path, *bytes).ok());
  RecordingErrors errors;
  EXPECT_EQ(ExitCodeOf([&] { LoadAccessClasses(*fx.source, fx.bbs, errors); }), 254);
  EXPECT_TRUE(errors.entries.empty());
}

TEST(LoadersTest, ClassFileFallsBackToTheSystemDirectory) {
  test::LoadedBbs fx;
  fx.Build(kBbs);
  // The sysop moved the BBS: the configuration still names the old drive and directory,
  // the class file sits in the system directory.
  fx.bbs.params.class_file_base = "D:\\OLDMAX\\Access";
  // Emptied so that the one class found below can only come from the new load.
  fx.bbs.classes = ClassTable();
  ASSERT_FALSE(TryLoadAccessClasses(*fx.source, fx.bbs).has_value());
  EXPECT_EQ(fx.bbs.classes.classes.size(), 1u);
  EXPECT_EQ(fx.bbs.class_file_path, JoinPath(fx.built.system_dir_host, "Access.dat"));
  // A relative name is looked for under the system directory.
  fx.bbs.params.class_file_base = "Access";
  ASSERT_FALSE(TryLoadAccessClasses(*fx.source, fx.bbs).has_value());
}

// Build loads the areas itself, so the line is already in the fixture's log.
TEST(LoadersTest, NumberOfAreasDebugLine) {
  test::LoadedBbs fx;
  fx.Build(kBbs);
  EXPECT_EQ(fx.log.debug_lines, std::vector<std::string>{"Number of areas 1"});
}

}  // namespace
}  // namespace plim
