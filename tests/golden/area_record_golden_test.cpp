// The BBS's area index and area data files as literal images, in both layouts: index
// entries of 24 bytes with the record position at +20, the data file's identifier, and an
// area record with its 66-byte fixed part, access overrides (8 bytes in the DOS layout,
// 12 in the Linux one) and string heap.
#include <gtest/gtest.h>

#include "bbsdata/area_index.h"
#include "bbsdata/area_info.h"
#include "golden/golden_image.h"

namespace plim {
namespace {

using golden::At;
using golden::Concat;
using golden::Image;
using golden::SameBytes;

// The heap of area "Muffin":
//   0 ""   1 "Muffin"   8 "Normal/1A"   18 "Msg\Muffin"   29 "MUFFIN"   36 "Muffin chat"
//   48 "Misc\Muffin.Bar"   64 "Privil"   71 "Ignored"   (79 bytes)
const Bytes kHeap = Image(79, {
                                  At(1, "Muffin"),
                                  At(8, "Normal/1A"),
                                  At(18, "Msg\\Muffin"),
                                  At(29, "MUFFIN"),
                                  At(36, "Muffin chat"),
                                  At(48, "Misc\\Muffin.Bar"),
                                  At(64, "Privil"),
                                  At(71, "Ignored"),
                              });

// The fixed part: public, private, echo, real name, alias and attach (0x2313); address
// 1:234/56.7; base type 2 (Squish); two overrides.
const Bytes kFixed = Image(
    66, {
            At(0, {0x42, 0x00}),   // fixed length 66
            At(2, {0x02, 0x00}),   // override count
            At(4, {0x4F, 0x00}),   // heap length 79
            At(8, {0x01, 0x00}),   // name
            At(10, {0x08, 0x00}),  // access
            At(12, {0x12, 0x00}),  // path
            At(14, {0x1D, 0x00}),  // tag
            At(16, {0x24, 0x00}),  // description
            At(24, {0x13, 0x23}),  // attributes
            At(26, {0x01, 0x00, 0xEA, 0x00, 0x38, 0x00, 0x07, 0x00}), At(44, {0x02, 0x00}),  // base type
            At(52, {0x30, 0x00}),                                                            // barricade
        });

// Override 0x194 gives access "Privil"; 0x200 is another option and changes nothing.
Bytes DosRecord() {
  return Concat({kFixed, Image(8, {At(0, {0x94, 0x01}), At(4, {0x40, 0x00})}),
                 Image(8, {At(0, {0x00, 0x02}), At(4, {0x47, 0x00})}), kHeap});
}
Bytes LinuxRecord() {
  return Concat({kFixed, Image(12, {At(0, {0x94, 0x01, 0x00, 0x00}), At(6, {0x40, 0x00})}),
                 Image(12, {At(0, {0x00, 0x02, 0x00, 0x00}), At(6, {0x47, 0x00})}), kHeap});
}

void ExpectMuffin(const AreaInfo& a) {
  EXPECT_EQ(a.number, 7);
  EXPECT_EQ(a.name, "Muffin");
  EXPECT_EQ(a.access, "Privil");
  EXPECT_EQ(a.path, "Msg\\Muffin");
  EXPECT_EQ(a.tag, "MUFFIN");
  EXPECT_EQ(a.description, "Muffin chat");
  EXPECT_EQ(a.attributes, 0x2313);
  EXPECT_EQ(a.address, (NetAddress{1, 234, 56, 7}));
  EXPECT_EQ(a.base_type, 2);
  EXPECT_EQ(a.barricade, "Misc\\Muffin.Bar");
  ASSERT_EQ(a.overrides.size(), 2u);
  EXPECT_EQ(a.overrides[0].option, 0x194u);
  EXPECT_EQ(a.overrides[0].access, "Privil");
  EXPECT_EQ(a.overrides[1].option, 0x200u);
  EXPECT_EQ(a.overrides[1].access, "Ignored");
}

AreaInfo Muffin() {
  AreaInfo a;
  a.name = "Muffin";
  a.access = "Normal/1A";
  a.path = "Msg\\Muffin";
  a.tag = "MUFFIN";
  a.description = "Muffin chat";
  a.attributes = 0x2313;
  a.address = {1, 234, 56, 7};
  a.base_type = 2;
  a.barricade = "Misc\\Muffin.Bar";
  a.overrides = {{0x194, "Privil"}, {0x200, "Ignored"}};
  return a;
}

TEST(AreaRecordGolden, DosLayoutBothDirections) {
  const Bytes r = DosRecord();
  ExpectMuffin(ParseAreaRecord(r.data(), r.size(), BbsLayout::kDos, 7));
  EXPECT_EQ(AreaRecordLength(r.data(), r.size(), BbsLayout::kDos), r.size());
  EXPECT_TRUE(SameBytes(EncodeAreaRecord(Muffin(), BbsLayout::kDos), r));
}

TEST(AreaRecordGolden, LinuxLayoutBothDirections) {
  const Bytes r = LinuxRecord();
  ExpectMuffin(ParseAreaRecord(r.data(), r.size(), BbsLayout::kLinux, 7));
  EXPECT_EQ(AreaRecordLength(r.data(), r.size(), BbsLayout::kLinux), r.size());
  EXPECT_TRUE(SameBytes(EncodeAreaRecord(Muffin(), BbsLayout::kLinux), r));
}

// A MsgDivision heading: its overrides are not applied.
TEST(AreaRecordGolden, DivisionKeepsItsOwnAccess) {
  Bytes r = DosRecord();
  r[25] = 0x63;  // attributes 0x6313: AreaDivisionBegin set
  const AreaInfo a = ParseAreaRecord(r.data(), r.size(), BbsLayout::kDos, 7);
  EXPECT_TRUE(a.IsDivisionBegin());
  EXPECT_EQ(a.access, "Normal/1A");
}

// The data file begins with 3F 02 49 1A; records are found through the index, whose
// 24-byte entries hold the record position at +20. The Linux file is told by its records.
TEST(AreaIndexGolden, IndexEntriesAndDataFile) {
  struct Case {
    const char* name;
    Bytes record;
    BbsLayout layout;
  };
  for (const Case& c :
       {Case{"dos", DosRecord(), BbsLayout::kDos}, Case{"linux", LinuxRecord(), BbsLayout::kLinux}}) {
    SCOPED_TRACE(c.name);
    const std::uint8_t second = static_cast<std::uint8_t>(4 + c.record.size());
    const Bytes data = Concat({Bytes{0x3F, 0x02, 0x49, 0x1A}, c.record, c.record});
    const Bytes index = Concat({Image(24, {At(4, "Muffin"), At(20, {0x04, 0x00, 0x00, 0x00})}),
                                Image(24, {At(4, "Muffin"), At(20, {second, 0x00, 0x00, 0x00})})});
    AreaIndex areas = AreaIndex::FromBytes(index, data, BbsLayout::kDos);
    EXPECT_TRUE(areas.data_identifier_ok());
    EXPECT_EQ(areas.layout(), c.layout);
    ASSERT_EQ(areas.AreaCount(), 2);
    EXPECT_EQ(areas.RecordOffset(2), second);
    ASSERT_TRUE(areas.LoadArea(2));
    EXPECT_EQ(areas.current().number, 2);
    EXPECT_EQ(areas.current().access, "Privil");
    EXPECT_EQ(areas.current_tag(), "MUFFIN");
    EXPECT_TRUE(SameBytes(EncodeAreaIndex({4, second}, {"Muffin", "Muffin"}), index));
  }
}

}  // namespace
}  // namespace plim
