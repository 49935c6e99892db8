// The demo BBS for the end-to-end session tests, written by the real plim-fixture --demo
// into a temporary directory, and the paths of the real programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"
#include "support/without_colours.h"

namespace plim::test {

inline std::string BuiltProgram(const std::string& name) {
  return std::string(PLIM_BUILD_DIR) + "/" + name;
}

// Builds the demo under dir/demo; false (with a test failure) when it could not.
inline bool BuildDemoBbs(const TempDir& dir, std::string* demo) {
  *demo = dir.Sub("demo");
  const std::string command = BuiltProgram("plim-fixture") + " --demo " + *demo + " >/dev/null";
  const int rc = std::system(command.c_str());
  EXPECT_EQ(rc, 0) << command;
  return rc == 0 && IsRegularFile(*demo + "/plim.ini");
}

inline std::string ReadText(const std::string& path) {
  auto bytes = ReadWholeFile(path);
  return bytes.ok() ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace plim::test
