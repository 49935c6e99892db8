// plim-check on a BBS in the TOML form: it says which source it read, why, and the layout
// of each file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture/fixture_builder.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

TEST(HostTomlCheckTest, ReportNamesSourceReasonAndLayouts) {
  const std::string tools = std::string(PLIM_BUILD_DIR);
  if (!IsRegularFile(tools + "/plim-check")) GTEST_SKIP() << "plim-check not built";
  test::TempDir dir;
  FakeClock clock(1700000000);
  auto built = BuildFixtureBbsFromText(
      "form toml\nclass Normal 10\narea A\n  access Normal\n  messages 2 public\nlastuser 1\n  name Joe\n  "
      "level 10\n",
      dir.Sub("bbs"), clock);
  ASSERT_TRUE(built.ok()) << built.status().ToString();
  auto run = [&](const std::string& args) {
    const std::string cmd = "env -u MAX_INSTALL_PATH -u MAXIMUS " + tools + "/plim-check " + args + " > " +
                            dir.Sub("report.txt") + " 2>&1";
    int rc = std::system(cmd.c_str());
    return std::make_pair(rc, dir.Read("report.txt"));
  };

  auto [rc, report] = run("--ini " + built->output_dir + "/fixture.ini --node 1");
  EXPECT_EQ(rc, 0) << report;
  for (const std::string& want :
       {"Source            : maximus.toml " + built->config_dir_host + "/maximus.toml",
        std::string("Chosen because    : MaxConfig in plim.ini"),
        std::string("Layout            : Linux (TOML configuration"),
        std::string("Area records      : Linux layout (12-byte override entries)"),
        std::string("(48-byte records, Linux layout)"),
        "Last user (node 1): " + built->node_dir_host + "/01/lastus.bbs (Linux layout)",
        std::string("granted  base opens with 2 messages")})
    EXPECT_NE(report.find(want), std::string::npos) << want << "\n" << report;

  // A max.prm beside the TOML files is named as stale.
  ASSERT_TRUE(WriteWholeFile(built->system_dir_host + "/max.prm", Bytes(900, 0)).ok());
  std::tie(rc, report) = run("--prm " + built->system_dir_host + "/max.prm");
  EXPECT_EQ(rc, 0) << report;
  EXPECT_NE(report.find("is stale and not read"), std::string::npos) << report;

  // A syntax error is shown with its place, and the check fails.
  dir.Write("bbs/config/matrix.toml", "echotoss_name = \"a\"\necho = [\n");
  std::tie(rc, report) = run("--ini " + built->output_dir + "/fixture.ini");
  EXPECT_NE(rc, 0);
  EXPECT_NE(report.find("matrix.toml: TOML syntax error at line"), std::string::npos) << report;
}

}  // namespace
}  // namespace plim
