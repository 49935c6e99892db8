// The BBS configuration file (max.prm) as literal images: the string-heap offset at 2, the
// u16 heap offsets of the fields the door reads at their published positions (the DOS
// layout at 0x223 .. 0x337, the Linux build three bytes lower), and the heap behind them.
#include <gtest/gtest.h>

#include "bbsdata/bbs_parameters.h"
#include "fixture/fixture_builder.h"
#include "golden/golden_image.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

using golden::At;
using golden::Concat;
using golden::Image;
using golden::SameBytes;

// The heap: offset 0 is an empty text, then each value and its NUL.
//   1 "Sam Sysop"   11 "Muffin BBS"   22 "C:\MAX\"   30 "Access"   37 "EchoToss.Log"
//   50 "MUFFIN"     57 "Attach\"      65 "Marea"     (71 bytes)
const Bytes kHeap = Image(71, {
                                  At(1, "Sam Sysop"),
                                  At(11, "Muffin BBS"),
                                  At(22, "C:\\MAX\\"),
                                  At(30, "Access"),
                                  At(37, "EchoToss.Log"),
                                  At(50, "MUFFIN"),
                                  At(57, "Attach\\"),
                                  At(65, "Marea"),
                              });

Bytes DosPrm() {
  return Concat({Image(829,
                       {
                           At(2, {0x3D, 0x03}),      // heap at 829
                           At(0x223, {0x01, 0x00}),  // sysop name
                           At(0x225, {0x0B, 0x00}),  // system name
                           At(0x229, {0x16, 0x00}),  // system directory
                           At(0x267, {0x1E, 0x00}),  // class file base
                           At(0x27D, {0x25, 0x00}),  // echo-toss log
                           At(0x311, {0x32, 0x00}),  // packet name
                           At(0x327, {0x39, 0x00}),  // attach directory
                           At(0x337, {0x41, 0x00}),  // area file base
                       }),
                 kHeap});
}

Bytes LinuxPrm() {
  return Concat({Image(826,
                       {
                           At(2, {0x3A, 0x03}),  // heap at 826
                           At(0x220, {0x01, 0x00}),
                           At(0x222, {0x0B, 0x00}),
                           At(0x226, {0x16, 0x00}),
                           At(0x264, {0x1E, 0x00}),
                           At(0x27A, {0x25, 0x00}),
                           At(0x30E, {0x32, 0x00}),
                           At(0x324, {0x39, 0x00}),
                           At(0x334, {0x41, 0x00}),
                       }),
                 kHeap});
}

void ExpectFields(const BbsParameters& p) {
  EXPECT_EQ(p.sysop_name, "Sam Sysop");
  EXPECT_EQ(p.system_name, "Muffin BBS");
  EXPECT_EQ(p.system_directory, "C:\\MAX\\");
  EXPECT_EQ(p.class_file_base, "Access");
  EXPECT_EQ(p.echo_toss_log, "EchoToss.Log");
  EXPECT_EQ(p.packet_name, "MUFFIN");
  EXPECT_EQ(p.attach_directory, "Attach\\");
  EXPECT_EQ(p.area_file_base, "Marea");
}

TEST(BbsParametersGolden, DosLayout) {
  const BbsParameters p = ParseBbsParameters(DosPrm());
  EXPECT_EQ(p.layout, BbsLayout::kDos);
  EXPECT_EQ(p.heap_offset, 829);
  ExpectFields(p);
}

TEST(BbsParametersGolden, LinuxLayout) {
  const BbsParameters p = ParseBbsParameters(LinuxPrm());
  EXPECT_EQ(p.layout, BbsLayout::kLinux);
  EXPECT_EQ(p.heap_offset, 826);
  ExpectFields(p);
}

// The fixture BBS that the other tests and the demo run on writes the same bytes.
TEST(BbsParametersGolden, FixtureWritesTheDosImage) {
  test::TempDir dir;
  FakeClock clock;
  auto built = BuildFixtureBbsFromText(R"(layout dos
sysop Sam Sysop
system Muffin BBS
packet MUFFIN
classfile Access
areafile Marea
echotoss EchoToss.Log
class Normal 10
area Muffin
  access Normal
)",
                                       dir.path(), clock);
  ASSERT_TRUE(built.ok()) << built.status().ToString();
  Result<Bytes> prm = ReadWholeFile(ResolveCase(built->drives.ToHost(built->prm_door_path)));
  ASSERT_TRUE(prm.ok());
  EXPECT_TRUE(SameBytes(*prm, DosPrm()));
}

}  // namespace
}  // namespace plim
