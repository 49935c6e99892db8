// NODE<n>.CTL: the 136-byte record, its defaults, short files and the fatal screens.
#include "doorenv/node_control.h"

#include <gtest/gtest.h>

#include "doorenv/exit_codes.h"
#include "doorenv/node_control_reader.h"
#include "platform/host_files.h"
#include "recording_screen.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// Checks the node control record at two levels. The codec tests encode a sample, look at bytes by
// offset, then decode whole, cut and damaged copies. The reader tests write such records into a
// temporary directory, where ReadNodeControl picks the file by the user's node number, fills a
// NodeControl and, for a remote session, copies port settings into the DoorUser. An empty return
// value means success; a failure carries the log text and the screen that ShowStartupFailure
// draws.
std::string AsText(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// The values differ from the defaults wherever a test must tell a decoded field from an untouched
// one, such as 7 data bits against 8 and IRQ 5 against 4. Tests that change one field start from a
// copy of this.
NodeControl Sample() {
  NodeControl n;
  n.month = 12;
  n.day = 22;
  n.year = 2026;
  n.sysop_first_name = "Sam";
  n.sysop_last_name = "Sysop";
  n.sysop_level = 10000;
  n.bbs_name = "Sample Board";
  n.home_directory = "C:\\MAX";
  n.use_fossil = 1;
  n.locked_rate = 115200;
  n.third_driver = 0;
  n.data_bits = 7;
  n.parity = 'E';
  n.stop_bits = 2;
  n.in_buffer_size = 8192;
  n.out_buffer_size = 2048;
  n.transfer_option = 3;
  n.irq = 5;
  n.port_base = "02F8";
  return n;
}

TEST(NodeControlCodecTest, FieldsAtTheirOffsets) {
  Bytes b = EncodeNodeControl(Sample());
  ASSERT_EQ(b.size(), kNodeControlSize);
  EXPECT_EQ(LoadU16(&b[0]), 12);
  EXPECT_EQ(LoadU16(&b[4]), 2026);
  // Text is a length byte and then a fixed-width area. The first name has its length at 6 and room
  // for 20 characters at 7 to 26, so the last name starts at 27 however short the first one is.
  EXPECT_EQ(b[6], 3);
  EXPECT_EQ(AsText(Bytes(b.begin() + 7, b.begin() + 10)), "Sam");
  EXPECT_EQ(b[27], 5);
  EXPECT_EQ(LoadU16(&b[48]), 10000);
  EXPECT_EQ(b[50], 12);
  EXPECT_EQ(b[102], 6);
  EXPECT_EQ(b[115], 1);
  EXPECT_EQ(LoadU32(&b[116]), 115200u);
  EXPECT_EQ(b[121], 7);
  EXPECT_EQ(b[122], 'E');
  EXPECT_EQ(b[123], 2);
  EXPECT_EQ(LoadU16(&b[124]), 8192);
  EXPECT_EQ(LoadU16(&b[126]), 2048);
  EXPECT_EQ(b[128], 3);
  EXPECT_EQ(b[130], 5);
  EXPECT_EQ(b[131], 4);
  EXPECT_EQ(AsText(Bytes(b.begin() + 132, b.begin() + 136)), "02F8");

  NodeControl back;
  // The round trip also covers fields not checked by offset above, such as the day and the
  // third-driver flag.
  DecodeNodeControl(b, back);
  EXPECT_EQ(back, Sample());
}

// Sizes sit on both sides of a field's end. The level fills bytes 48 and 49, so 49 bytes lose it
// and 50 keep it. The board name runs from 50 to 90 and needs 91 bytes; the rate ends at 119 and
// needs 120. The port base needs all 136, and at 135 it is dropped whole, not shortened.
TEST(NodeControlCodecTest, ShortRecordKeepsDefaultsOfFieldsItDoesNotReach) {
  Bytes full = EncodeNodeControl(Sample());
  struct Case {
    std::size_t size;
    bool has_level, has_bbs, has_rate, has_port_base;
  } cases[] = {{0, false, false, false, false}, {49, false, false, false, false},
               {50, true, false, false, false}, {90, true, false, false, false},
               {91, true, true, false, false},  {120, true, true, true, false},
               {135, true, true, true, false},  {136, true, true, true, true}};
  for (const auto& c : cases) {
    NodeControl n;
    // Decoding writes only the fields the record reaches, so the defaults come from the fresh
    // object. Reusing one object across cases would carry over values from the case before.
    DecodeNodeControl(Bytes(full.begin(), full.begin() + c.size), n);
    NodeControl d;
    EXPECT_EQ(n.sysop_level, c.has_level ? 10000 : d.sysop_level) << c.size;
    EXPECT_EQ(n.bbs_name, c.has_bbs ? "Sample Board" : d.bbs_name) << c.size;
    EXPECT_EQ(n.locked_rate, c.has_rate ? 115200u : d.locked_rate) << c.size;
    EXPECT_EQ(n.port_base, c.has_port_base ? "02F8" : d.port_base) << c.size;
  }
}

TEST(NodeControlCodecTest, OverlongLengthBytesAreCutToTheField) {
  Bytes b = EncodeNodeControl(Sample());
  b[6] = 200;   // first name claims 200 characters
  b[102] = 99;  // home directory too
  NodeControl n;
  DecodeNodeControl(b, n);
  EXPECT_EQ(n.sysop_first_name.size(), 20u);
  EXPECT_EQ(n.home_directory.size(), 12u);
  // The next field is found by its fixed offset, not by the length before it, so a bad length in
  // the first name leaves the last name intact.
  EXPECT_EQ(n.sysop_last_name, "Sysop");
}

TEST(NodeControlCodecTest, FileNamesHaveNoLeadingZero) {
  EXPECT_EQ(NodeControlFileName(3), "NODE3.CTL");
  EXPECT_EQ(NodeControlFileName(12), "NODE12.CTL");
}

// Only the date comes from the argument; the other values are the fixed defaults.
TEST(NodeControlCodecTest, DefaultsAreDatedToday) {
  WallTime today;
  today.year = 2026;
  today.month = 12;
  today.day = 22;
  NodeControl n = DefaultNodeControl(today);
  EXPECT_EQ(n.year, 2026);
  EXPECT_EQ(n.month, 12);
  EXPECT_EQ(n.day, 22);
  EXPECT_EQ(n.sysop_first_name, "The");
  EXPECT_EQ(n.sysop_last_name, "SysOp");
  EXPECT_EQ(n.sysop_level, 500);
  EXPECT_EQ(n.locked_rate, 38400u);
  EXPECT_EQ(n.port_base, "03F8");
}

// Each test gets its own empty directory, so a control file exists only if the test wrote it.
class NodeControlReaderTest : public ::testing::Test {
 protected:
  void WriteNode(int node, const NodeControl& n) {
    dir_.Write(NodeControlFileName(node), AsText(EncodeNodeControl(n)));
  }
  test::TempDir dir_;
};

TEST_F(NodeControlReaderTest, ReadsTheFileOfTheNodeInAnyCase) {
  NodeControl n = Sample();
  n.bbs_name = "Node Twelve";
  // Written in lower case although the reader asks for NODE12.CTL, as file systems on Linux tell
  // the two apart.
  dir_.Write("node12.ctl", AsText(EncodeNodeControl(n)));
  DoorUser u;
  u.node = 12;
  u.local_mode = true;
  NodeControl got;
  EXPECT_FALSE(ReadNodeControl(HostFileSystem(), dir_.path(), u, got));
  EXPECT_EQ(got.bbs_name, "Node Twelve");
}

// The user's node is not set here: it defaults to 1, which is why the file is written for node 1.
TEST_F(NodeControlReaderTest, RemoteSessionTakesThePortSettings) {
  WriteNode(1, Sample());
  DoorUser u;
  u.local_mode = false;
  NodeControl got;
  EXPECT_FALSE(ReadNodeControl(HostFileSystem(), dir_.path(), u, got));
  // The sample sets the fossil flag and not the third-driver flag, which gives type 0.
  EXPECT_EQ(u.comm_type, 0u);
  EXPECT_EQ(u.locked_baud, 115200u);
  EXPECT_EQ(u.data_bits, 7);
  EXPECT_EQ(u.parity, 'E');
  EXPECT_EQ(u.stop_bits, 2);
  EXPECT_EQ(u.in_buffer_size, 8192);
  EXPECT_EQ(u.out_buffer_size, 2048);
  EXPECT_EQ(u.irq, 4);  // the IRQ stays in the node record
}

// The sample's fossil flag would give type 0 and its data bits 7, so 1 and 8 show that the
// DoorUser was left as it was. The rate is set beforehand for the same reason.
TEST_F(NodeControlReaderTest, LocalSessionCopiesNoPortSettings) {
  WriteNode(1, Sample());
  DoorUser u;
  u.local_mode = true;
  u.locked_baud = 9600;
  NodeControl got;
  EXPECT_FALSE(ReadNodeControl(HostFileSystem(), dir_.path(), u, got));
  EXPECT_EQ(u.locked_baud, 9600u);
  EXPECT_EQ(u.comm_type, 1u);
  EXPECT_EQ(u.data_bits, 8);
}

// The third-driver flag wins when both are set, giving 2; fossil alone gives 0 and neither gives
// 1. Any nonzero byte counts as set, as the 7 shows.
TEST_F(NodeControlReaderTest, CommTypeFromTheDriverFlags) {
  struct Case {
    std::uint8_t fossil, third;
    std::uint32_t comm_type;
  } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 2}, {1, 1, 2}, {7, 0, 0}};
  for (const auto& c : cases) {
    NodeControl n = Sample();
    n.use_fossil = c.fossil;
    n.third_driver = c.third;
    WriteNode(1, n);
    DoorUser u;
    u.local_mode = false;
    NodeControl got;
    EXPECT_FALSE(ReadNodeControl(HostFileSystem(), dir_.path(), u, got));
    EXPECT_EQ(u.comm_type, c.comm_type) << int(c.fossil) << int(c.third);
  }
}

TEST_F(NodeControlReaderTest, MissingFileGivesTheFatalScreenAndExitCode6) {
  DoorUser u;
  u.node = 3;
  NodeControl got;
  auto failure = ReadNodeControl(HostFileSystem(), dir_.path(), u, got);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->exit_code, exit_code::kFileMissing);
  EXPECT_EQ(failure->log_text, "FATAL ERROR - NODE3.CTL NOT FOUND!");
  test::RecordingScreen screen;
  ShowStartupFailure(screen, *failure);
  // The recorded list fixes the order as well as the text: each colour change must come before the
  // lines it applies to, and the clear before everything.
  EXPECT_EQ(screen.ops, (std::vector<std::string>{"clear", "color 15,4", "line !!! FATAL ERROR !!!", "line ",
                                                  "color 12,0", "line NODE3.CTL Not Found!", "line ",
                                                  "color 4,0", "line Please Run The Configuration Program",
                                                  "line To Create A Control File For Node #3!"}));
}

// A home directory of a single backslash is refused with the same exit code as a missing file,
// while an empty one passes. The two must not be merged into one check.
TEST_F(NodeControlReaderTest, BackslashHomeDirectoryIsFatalButEmptyIsAccepted) {
  NodeControl n = Sample();
  n.home_directory = "\\";
  WriteNode(2, n);
  DoorUser u;
  u.node = 2;
  NodeControl got;
  auto failure = ReadNodeControl(HostFileSystem(), dir_.path(), u, got);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->exit_code, exit_code::kFileMissing);
  EXPECT_EQ(failure->log_text, "FATAL ERROR - No BBS Home Directory Defined In NODE2.CTL!");
  test::RecordingScreen screen;
  ShowStartupFailure(screen, *failure);
  EXPECT_EQ(screen.lines,
            (std::vector<std::string>{
                "!!! FATAL ERROR !!!", "", "No BBS Home Directory Defined In NODE2.CTL!", "",
                "Please Run The Configuration Program", "To Correct This Error..............."}));

  n.home_directory = "";
  WriteNode(2, n);
  NodeControl again;
  EXPECT_FALSE(ReadNodeControl(HostFileSystem(), dir_.path(), u, again));
}

// An empty file is not a missing one: it reads as a record that reaches no field, so all the
// defaults stay. Bytes past 136 are ignored, here 500 of them.
TEST_F(NodeControlReaderTest, EmptyAndLongFilesAreRead) {
  dir_.Write("NODE1.CTL", "");
  DoorUser u;
  NodeControl got;
  EXPECT_FALSE(ReadNodeControl(HostFileSystem(), dir_.path(), u, got));
  EXPECT_EQ(got, NodeControl{});
  dir_.Write("NODE1.CTL", AsText(EncodeNodeControl(Sample())) + std::string(500, 'x'));
  EXPECT_FALSE(ReadNodeControl(HostFileSystem(), dir_.path(), u, got));
  EXPECT_EQ(got, Sample());
}

}  // namespace
}  // namespace plim
