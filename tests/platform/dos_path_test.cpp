/*
 * Checks how DOS-style paths become host paths and how a path is matched to what is on disk
 * without regard to case. The drive mapping and the join, base and directory helpers are compared
 * as plain text, while the case lookups run against files written into a temporary directory.
 * Paths for new files build on the same lookup: existing parts take their spelling on disk, and a
 * missing last name may be lower-cased.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// The root given for C loses its trailing slash, so "C:" gives "/srv/bbs" and the slash after
// "C:\" comes from the door path itself. Letter case after the drive stays as typed.
TEST(PathMapTest, DoorPathsToHostPaths) {
  PathMap m;
  m.SetDrive('c', "/srv/bbs/");
  m.SetDrive('D', "/mnt/d");
  struct Case {
    const char* door;
    const char* host;
  } cases[] = {
      {"C:\\MAX\\MAX.PRM", "/srv/bbs/MAX/MAX.PRM"},
      {"c:\\max", "/srv/bbs/max"},
      {"C:\\", "/srv/bbs/"},
      {"C:", "/srv/bbs"},
      {"D:\\FILES\\", "/mnt/d/FILES/"},
      {"E:\\NONE", "/NONE"},          // a drive without a key maps to '/'
      {"MSG\\MUFFIN", "MSG/MUFFIN"},  // relative stays relative
      {"/already/host", "/already/host"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(m.ToHost(c.door), c.host) << c.door;
  EXPECT_EQ(m.Drive('C'), "/srv/bbs");
  EXPECT_EQ(m.Drive('z'), "");
  m.SetDrive('1', "/ignored");  // not a letter: ignored
  EXPECT_EQ(m.Drive('1'), "");
}

TEST(ResolveCaseTest, ExactFirstThenAnyCase) {
  test::TempDir dir;
  // The two spellings must exist side by side, which needs a case-sensitive file system under the
  // temporary directory.
  dir.Write("Max/Msg/Muffin.SQD", "a");
  dir.Write("Max/Msg/muffin.sqd", "b");  // an exact match wins over a case variant
  dir.Write("Max/Area.DAT", "c");
  EXPECT_EQ(ResolveCase(dir.Sub("MAX/MSG/muffin.sqd")), dir.Sub("Max/Msg/muffin.sqd"));
  EXPECT_EQ(ResolveCase(dir.Sub("Max/Msg/Muffin.SQD")), dir.Sub("Max/Msg/Muffin.SQD"));
  EXPECT_EQ(ResolveCase(dir.Sub("max/area.dat")), dir.Sub("Max/Area.DAT"));
  // Missing components are kept as given, so the result names where a new file goes.
  EXPECT_EQ(ResolveCase(dir.Sub("MAX/NEW/x.txt")), dir.Sub("Max/NEW/x.txt"));
  EXPECT_EQ(ResolveCase(dir.Sub("max/")), dir.Sub("Max/"));
}

TEST(ResolveCaseTest, RelativePaths) {
  test::TempDir dir;
  dir.Write("Work/File.Txt", "x");
  std::string old = CurrentDirectory();
  // The working directory belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  ASSERT_TRUE(ChangeDirectory(dir.path()).ok());
  EXPECT_EQ(ResolveCase("WORK/FILE.TXT"), "Work/File.Txt");
  EXPECT_EQ(ResolveCase("./work/file.txt"), "./Work/File.Txt");
  ASSERT_TRUE(ChangeDirectory(old).ok());
}

TEST(ResolveForCreateTest, ReusesVariantOrLowerCases) {
  test::TempDir dir;
  dir.Write("Max/Muffin.SQD", "a");
  EXPECT_EQ(ResolveForCreate(dir.Sub("MAX/MUFFIN.SQD"), true), dir.Sub("Max/Muffin.SQD"));
  EXPECT_EQ(ResolveForCreate(dir.Sub("MAX/NEW.SQI"), true), dir.Sub("Max/new.sqi"));
  EXPECT_EQ(ResolveForCreate(dir.Sub("MAX/NEW.SQI"), false), dir.Sub("Max/NEW.SQI"));
}

TEST(PathTextTest, JoinBaseDir) {
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(JoinPath("", "b"), "b");
  EXPECT_EQ(BaseName("/a/b.txt"), "b.txt");
  EXPECT_EQ(BaseName("/a/b/"), "b");
  EXPECT_EQ(BaseName("b"), "b");
  EXPECT_EQ(DirName("/a/b.txt"), "/a");
  EXPECT_EQ(DirName("/b"), "/");
  EXPECT_EQ(DirName("b"), ".");
}

}  // namespace
}  // namespace plim
