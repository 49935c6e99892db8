/*
 * Checks where FindDriver looks and in which order. The main test adds programs from the last
 * place searched to the first, so each new file has to win over all those before it. The other
 * tests cover a file without execute permission, a configured path and the program's own
 * directory.
 */
#include "transfer/find_driver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

class FindDriverTest : public ::testing::Test {
 protected:
  void Program(const std::string& name) {
    dir_.Write(name, "#!/bin/sh\n");
    std::filesystem::permissions(dir_.Sub(name), std::filesystem::perms::owner_all);
  }
  DriverSearch Where() const {
    // path_env holds two directories separated by a colon, as in PATH.
    return {dir_.Sub("cwd"), dir_.Sub("path1") + ":" + dir_.Sub("path2"), dir_.Sub("self")};
  }
  test::TempDir dir_;
};

TEST_F(FindDriverTest, CurrentDirectoryThenPathThenOwnDirectory) {
  // Nothing exists yet; an empty string means that no driver was found.
  EXPECT_EQ(FindDriver(HostFileSystem(), "PDRIVE.EXE", Where()), "");
  Program("self/plim-pdrive");
  EXPECT_EQ(FindDriver(HostFileSystem(), "PDRIVE.EXE", Where()), dir_.Sub("self/plim-pdrive"));
  // Within one directory the plain name wins over the one with the plim- prefix.
  Program("self/pdrive");
  EXPECT_EQ(FindDriver(HostFileSystem(), "PDRIVE.EXE", Where()), dir_.Sub("self/pdrive"));
  Program("path2/pdrive");
  EXPECT_EQ(FindDriver(HostFileSystem(), "PDRIVE.EXE", Where()), dir_.Sub("path2/pdrive"));
  Program("path1/PDRIVE.EXE");
  EXPECT_EQ(FindDriver(HostFileSystem(), "PDRIVE.EXE", Where()), dir_.Sub("path1/PDRIVE.EXE"));
  // Letter case is ignored and the .EXE ending may be missing, so Pdrive matches PDRIVE.EXE.
  Program("cwd/Pdrive");
  EXPECT_EQ(FindDriver(HostFileSystem(), "PDRIVE.EXE", Where()), dir_.Sub("cwd/Pdrive"));
}

TEST_F(FindDriverTest, AFileThatCannotRunIsNoDriver) {
  dir_.Write("cwd/pdrive", "not a program");  // not executable
  EXPECT_EQ(FindDriver(HostFileSystem(), "PDRIVE.EXE", Where()), "");
}

TEST_F(FindDriverTest, ConfiguredPathIsTakenAsItStands) {
  Program("opt/mydriver");
  EXPECT_EQ(FindDriver(HostFileSystem(), dir_.Sub("opt/mydriver"), Where()), dir_.Sub("opt/mydriver"));
  // A configured path that does not exist gives an empty result; there is no fallback to the
  // search.
  EXPECT_EQ(FindDriver(HostFileSystem(), dir_.Sub("opt/other"), Where()), "");
}

TEST_F(FindDriverTest, OwnProgramDirectoryIsKnown) {
  ASSERT_FALSE(OwnProgramDirectory(HostFileSystem()).empty());
  // equivalent() compares the files themselves, so a different spelling or a symbolic link does
  // not matter.
  EXPECT_TRUE(std::filesystem::equivalent(OwnProgramDirectory(HostFileSystem()), PLIM_BUILD_DIR));
}

}  // namespace
}  // namespace plim
