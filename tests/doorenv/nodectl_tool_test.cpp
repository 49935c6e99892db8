// The node configuration program writes the file the door reads; it updates an existing
// file field by field and refuses bad values without touching it.
#include <gtest/gtest.h>

#include "doorenv/node_control_reader.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// Runs the built plim-nodectl as a child process in a temporary directory, then decodes the node
// file it leaves there with the door's own ReadNodeControl. The runs of a test share that
// directory, so each step starts from the file the one before it left. SetUp skips the test when
// the tool is not built.
class NodectlToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsRegularFile(tool_)) GTEST_SKIP() << "plim-nodectl is not built";
  }
  // Standard output and error share out.txt, which the --show check reads back. A run that does
  // not end by exiting gives -1, which matches none of the expected codes 0, 1 and 2.
  int Run(const std::vector<std::string>& args) {
    auto out = HostFileSystem().Create(dir_.Sub("out.txt"));
    RunOptions options;
    options.working_dir = dir_.path();
    options.stdout_fd = out->fd();
    options.stderr_fd = out->fd();
    ProcessResult r = SystemProcessRunner().Run(tool_, args, options);
    return r.kind == ProcessResult::Kind::kExited ? r.exit_code : -1;
  }
  // Only the node number of the user is set, since it selects the NODEnn.CTL to read.
  NodeControl Read(int node) {
    DoorUser u;
    u.node = static_cast<std::uint8_t>(node);
    NodeControl n;
    EXPECT_FALSE(ReadNodeControl(HostFileSystem(), dir_.path(), u, n));
    return n;
  }

  std::string tool_ = std::string(PLIM_BUILD_DIR) + "/plim-nodectl";
  test::TempDir dir_;
};

TEST_F(NodectlToolTest, WritesUpdatesAndRefuses) {
  ASSERT_EQ(Run({"--node=12", "--sysop-first=Sam", "--sysop-last=Sysop", "--sysop-level=9000",
                 "--bbs-name=Tool Board", "--fossil=on", "--third-driver=off", "--locked-rate=115200",
                 "--parity=E", "--data-bits=7", "--stop-bits=2", "--in-buffer=8192", "--out-buffer=2048",
                 "--transfer-option=1", "--irq=3", "--port-base=2F8", "--home=C:\\MAX", "--date=2026-12-22"}),
            0);
  EXPECT_TRUE(IsRegularFile(dir_.Sub("NODE12.CTL")));
  NodeControl n = Read(12);
  EXPECT_EQ(n.sysop_first_name, "Sam");
  EXPECT_EQ(n.sysop_level, 9000);
  EXPECT_EQ(n.bbs_name, "Tool Board");
  EXPECT_EQ(n.use_fossil, 1);
  EXPECT_EQ(n.locked_rate, 115200u);
  EXPECT_EQ(n.parity, 'E');
  EXPECT_EQ(n.irq, 3);
  // Given as 2F8, read back padded to four digits.
  EXPECT_EQ(n.port_base, "02F8");
  EXPECT_EQ(n.home_directory, "C:\\MAX");
  EXPECT_EQ(n.year, 2026);

  ASSERT_EQ(Run({"--node=12", "--irq=5"}), 0);  // one field changes, the rest stays
  NodeControl updated = Read(12);
  EXPECT_EQ(updated.irq, 5);
  // Putting back the one changed field lets a single comparison cover all the others.
  updated.irq = 3;
  EXPECT_EQ(updated, n);

  EXPECT_EQ(Run({"--node=12", "--irq=99"}), 1);
  EXPECT_EQ(Run({"--node=12", "--bbs-name=" + std::string(41, 'x')}), 1);
  EXPECT_EQ(Run({"--irq=5"}), 1);  // no node
  // Still 5: a tool that wrote before checking would leave 99 here.
  EXPECT_EQ(Read(12).irq, 5);

  ASSERT_EQ(Run({"--node=12", "--fresh"}), 0);
  // --fresh starts from the defaults, so Sam from the first run is gone.
  EXPECT_EQ(Read(12).sysop_first_name, "The");

  EXPECT_EQ(Run({"--show", "--node=12"}), 0);
  EXPECT_NE(dir_.Read("out.txt").find("Sysop first name.....: The"), std::string::npos);
  // Node 3 has no file; that is exit code 2, apart from the 1 of a refused value.
  EXPECT_EQ(Run({"--show", "--node=3"}), 2);
}

}  // namespace
}  // namespace plim
