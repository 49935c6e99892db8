// The readers of max.prm, the area records, the class file and the last-user file on
// in-memory bytes, good and damaged.
#include <gtest/gtest.h>

#include "bbsdata/access_classes.h"
#include "bbsdata/area_index.h"
#include "bbsdata/bbs_parameters.h"
#include "bbsdata/bbs_source.h"
#include "bbsdata/last_user.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// Builds small binary images in memory, either field by field with Prm and Record or through the
// Encode functions, and gives them to the parsers. The hand-built images can carry lengths and
// offsets that disagree with the bytes behind them. Damaged parameter and area record images come
// back as empty or cut fields, while a wrong class file identifier gives an error code. The tests
// share no state, and the one on the order of last-user names works on files in temporary
// directories.
Bytes Prm(std::uint16_t heap_offset, std::size_t shift, const std::string& heap, std::uint16_t sysop_at,
          std::uint16_t packet_at) {
  // The fixed part is exactly heap_offset bytes long, so the heap appended below starts where the
  // header says. Text offsets count from the start of the heap, not of the file.
  Bytes b(heap_offset, 0);
  StoreU16(&b[2], heap_offset);
  StoreU16(&b[prm::kSysopName - shift], sysop_at);
  StoreU16(&b[prm::kPacketName - shift], packet_at);
  b.insert(b.end(), heap.begin(), heap.end());
  return b;
}

TEST(BbsParametersTest, LongHeapIsReadWhole) {
  // A heap of 3000 bytes with the packet name near its end.
  std::string heap(1, '\0');
  heap += "Sam";
  heap += '\0';
  heap.resize(2990, 'x');
  heap += '\0';
  // The heap's length before the append is the name's offset: the filler reaches 2990 and one NUL
  // makes it 2991. Behind 829 fixed bytes the name starts at byte 3820 of the file.
  std::uint16_t packet_at = static_cast<std::uint16_t>(heap.size());
  heap += "MUFFIN";
  heap += '\0';
  BbsParameters p = ParseBbsParameters(Prm(829, 0, heap, 1, packet_at));
  EXPECT_EQ(p.layout, BbsLayout::kDos);
  EXPECT_EQ(p.sysop_name, "Sam");
  EXPECT_EQ(p.packet_name, "MUFFIN");
}

TEST(BbsParametersTest, LinuxLayoutFieldsSitThreeBytesLower) {
  // The length is given because the text starts with a NUL, which would end a plain C string at
  // once. Sam sits at offset 1 and MUFFIN at 5.
  std::string heap("\0Sam\0MUFFIN\0", 12);
  BbsParameters p = ParseBbsParameters(Prm(826, 3, heap, 1, 5));
  EXPECT_EQ(p.layout, BbsLayout::kLinux);
  EXPECT_EQ(p.sysop_name, "Sam");
  EXPECT_EQ(p.packet_name, "MUFFIN");
}

TEST(BbsParametersTest, DamagedFilesGiveEmptyFields) {
  EXPECT_EQ(ParseBbsParameters(Bytes{}).sysop_name, "");
  EXPECT_EQ(ParseBbsParameters(Bytes(10, 0xFF)).sysop_name, "");
  // Offsets past the heap, a heap offset past the file, a text without its NUL.
  EXPECT_EQ(ParseBbsParameters(Prm(829, 0, std::string("\0Sam", 4), 400, 2)).sysop_name, "");
  // Offset 2 is the "a" of Sam. The heap ends after the "m", so a text without a NUL stops with
  // the bytes.
  EXPECT_EQ(ParseBbsParameters(Prm(829, 0, std::string("\0Sam", 4), 1, 2)).packet_name, "am");
  Bytes far = Prm(829, 0, "x", 0, 0);
  StoreU16(&far[2], 0xFFFF);
  EXPECT_EQ(ParseBbsParameters(far).sysop_name, "");
}

// Neither length is checked against the heap, so a test can claim more than it supplies. fixed_len
// must be at least 26, since the attributes are stored at bytes 24 and 25.
Bytes Record(std::uint16_t fixed_len, std::uint16_t heap_len_field, const std::string& heap) {
  Bytes b(fixed_len, 0);
  StoreU16(&b[0], fixed_len);
  StoreU16(&b[4], heap_len_field);
  StoreU16(&b[8], 1);  // name
  StoreU16(&b[24], areaattr::kPublic);
  b.insert(b.end(), heap.begin(), heap.end());
  return b;
}

TEST(AreaRecordTest, FixedPartLengthComesFromTheRecord) {
  std::string heap("\0Muffin\0", 8);
  EXPECT_EQ(ParseAreaRecord(Record(80, 8, heap).data(), 88, BbsLayout::kDos, 1).name, "Muffin");
  // Below 66 the length counts as 66.
  Bytes r = Record(66, 8, heap);
  // The heap still starts at byte 66. Taken at its word, a length of 10 would put the name at byte
  // 11, a zero in the fixed part, and the name would be empty.
  StoreU16(&r[0], 10);
  EXPECT_EQ(ParseAreaRecord(r.data(), r.size(), BbsLayout::kDos, 1).name, "Muffin");
}

TEST(AreaRecordTest, ShortRecordsGiveEmptyFields) {
  Bytes r = Record(66, 500, std::string("\0Muffin", 7));  // heap length past the record, no NUL
  AreaInfo a = ParseAreaRecord(r.data(), r.size(), BbsLayout::kDos, 1);
  // The record holds 66 + 7 = 73 bytes, so the name ends with the size passed in, not with the
  // claimed 500.
  EXPECT_EQ(a.name, "Muffin");
  // Each cut falls inside the 66-byte fixed part. At 30 and 65 the name offset is still there, yet
  // no name may be read.
  for (std::size_t cut : {0, 1, 5, 30, 65}) {
    AreaInfo s = ParseAreaRecord(r.data(), cut, BbsLayout::kDos, 1);
    EXPECT_EQ(s.name, "") << cut;
  }
}

TEST(AreaRecordTest, LastAccessOverrideWinsExceptInDivisions) {
  for (BbsLayout layout : {BbsLayout::kDos, BbsLayout::kLinux}) {
    AreaInfo a;
    a.name = "A";
    a.access = "Normal";
    // 0x194 and 0x1A5 both replace the access string and the later one wins. 0x123 stands last but
    // is another option, so "Other" is not taken.
    a.overrides = {{0x194, "First"}, {0x1A5, "Second"}, {0x123, "Other"}};
    Bytes b = EncodeAreaRecord(a, layout);
    EXPECT_EQ(ParseAreaRecord(b.data(), b.size(), layout, 1).access, "Second");
    a.overrides = {{0x195, "Only"}};
    b = EncodeAreaRecord(a, layout);
    EXPECT_EQ(ParseAreaRecord(b.data(), b.size(), layout, 1).access, "Only");
    // The 0x195 override stays in the record, so "Normal" shows that a division keeps its own
    // access string.
    a.attributes = areaattr::kDivisionBegin;
    b = EncodeAreaRecord(a, layout);
    EXPECT_EQ(ParseAreaRecord(b.data(), b.size(), layout, 1).access, "Normal");
  }
}

TEST(AreaIndexTest, EntriesOutsideTheDataFileAndAreaZero) {
  AreaInfo a;
  a.name = "One";
  Bytes data(4, 0);
  StoreU32(data.data(), kAreaDataIdentifier);
  Bytes rec = EncodeAreaRecord(a, BbsLayout::kDos);
  data.insert(data.end(), rec.begin(), rec.end());
  AreaIndex idx = AreaIndex::FromBytes(EncodeAreaIndex({4, 100000}, {"One", "Far"}), data, BbsLayout::kDos);
  EXPECT_TRUE(idx.data_identifier_ok());
  // The count comes from the index alone: entry 2 is counted although its record cannot be loaded.
  EXPECT_EQ(idx.AreaCount(), 2);
  EXPECT_FALSE(idx.LoadArea(0));
  EXPECT_TRUE(idx.LoadArea(1));
  EXPECT_EQ(idx.current().name, "One");
  EXPECT_FALSE(idx.LoadArea(2));  // past the data file
  // A failed load clears the current area, so "One" from the earlier load does not linger.
  EXPECT_EQ(idx.current().name, "");
  EXPECT_FALSE(idx.LoadArea(3));
  EXPECT_EQ(AreaIndex::FromBytes(Bytes{}, data, BbsLayout::kDos).AreaCount(), 0);
  EXPECT_EQ(AreaIndex::FromBytes(Bytes(47, 0), data, BbsLayout::kDos).AreaCount(), 1);
}

TEST(AreaIndexTest, OverrideStrideComesFromTheRecords) {
  for (BbsLayout written : {BbsLayout::kDos, BbsLayout::kLinux}) {
    AreaInfo a;
    a.name = "One";
    a.access = "Normal";
    a.overrides = {{0x194, "Privil"}};
    Bytes data(4, 0);
    StoreU32(data.data(), kAreaDataIdentifier);
    std::vector<std::uint32_t> offsets;
    for (int i = 0; i < 2; ++i) {
      // Taken before the append, the size is where this record will start: 4 for the first one,
      // right behind the identifier.
      offsets.push_back(static_cast<std::uint32_t>(data.size()));
      Bytes rec = EncodeAreaRecord(a, written);
      data.insert(data.end(), rec.begin(), rec.end());
    }
    // Declared the other way round: the records win.
    BbsLayout declared = written == BbsLayout::kDos ? BbsLayout::kLinux : BbsLayout::kDos;
    AreaIndex idx = AreaIndex::FromBytes(EncodeAreaIndex(offsets, {"One", "Two"}), data, declared);
    EXPECT_EQ(idx.layout(), written);
    ASSERT_TRUE(idx.LoadArea(2));
    EXPECT_EQ(idx.current().access, "Privil");
  }
}

TEST(AreaInfoTest, PrivilegedCallerSeesPermissionBitsSet) {
  AreaInfo a;
  a.attributes = 0;
  EXPECT_TRUE(a.AllowsPrivate(true) && a.AllowsPublic(true) && a.AllowsAnonymous(true) &&
              a.UsesRealName(true) && a.UsesAlias(true) && a.AllowsAttach(true));
  EXPECT_FALSE(a.AllowsPrivate(false) || a.AllowsAttach(false));
  a.attributes = areaattr::kConference;
  EXPECT_TRUE(a.IsEchoMail());
  EXPECT_FALSE(a.IsNetMail());
  for (std::uint16_t t : {0, 2, 3, 0x80}) {
    a.base_type = t;
    EXPECT_FALSE(a.IsMsgBase()) << t;
  }
  a.base_type = 1;
  EXPECT_TRUE(a.IsMsgBase());
}

TEST(ClassFileTest, RecordsAtTheHeadersSize) {
  for (std::uint16_t size : {46, 48, 20}) {
    Bytes f = EncodeClassFile({{10, "Normal", "Norm"}, {30, "Privil", ""}}, size);
    ClassFileError err;
    ClassTable t = ParseClassFile(f, &err);
    ASSERT_EQ(err, ClassFileError::kNone);
    ASSERT_EQ(t.classes.size(), 2u) << size;
    EXPECT_EQ(t.classes[1].name, "Privil");
    EXPECT_EQ(t.classes[1].level, 30);
    // Lookup ignores case and also tries the alias. The result points into t.classes, so it is
    // good only while that table lives unchanged.
    EXPECT_EQ(t.Find("NORM"), &t.classes[0]);
    EXPECT_EQ(t.Find("privil"), &t.classes[1]);
    // The second class has an empty alias, which must not match an empty name.
    EXPECT_EQ(t.Find(""), nullptr);
  }
}

TEST(ClassFileTest, BadIdentifierAndDamagedBodies) {
  Bytes f = EncodeClassFile({{10, "Normal", ""}}, 46);
  Bytes wrong = f;
  StoreU32(wrong.data(), 0x8F7C9320);
  ClassFileError err;
  EXPECT_TRUE(ParseClassFile(wrong, &err).classes.empty());
  EXPECT_EQ(err, ClassFileError::kBadIdentifier);
  // A name offset past the heap, and a count past the file.
  Bytes far = f;
  StoreU16(&far[12 + 4], 5000);
  StoreU16(&far[6], 400);
  ClassTable t = ParseClassFile(far, &err);
  // err still holds kBadIdentifier from the call before, so the parser has to write kNone on
  // success too.
  EXPECT_EQ(err, ClassFileError::kNone);
  ASSERT_EQ(t.classes.size(), 1u);
  EXPECT_EQ(t.classes[0].name, "");
}

TEST(LastUserTest, FileNames) {
  EXPECT_EQ(LastUserDecimalName(7), "lastus07.bbs");
  EXPECT_EQ(LastUserDecimalName(12), "lastus12.bbs");
  EXPECT_EQ(LastUserDecimalName(123), "lastus123.bbs");
  EXPECT_EQ(LastUserHexName(10), "lastus0a.bbs");
  EXPECT_EQ(LastUserHexName(255), "lastusff.bbs");
}

// lastus10.bbs is node 10 in decimal and node 16 in hex: which comes first follows how the
// BBS names its files, told by a hex letter in one of them.
TEST(LastUserTest, NamingOfTheSiteDecidesWhichNameComesFirst) {
  test::TempDir decimal_site;
  decimal_site.Write("lastus10.bbs", "x");
  decimal_site.Write("lastus16.bbs", "x");
  PrmSource decimal(HostFileSystem(), decimal_site.Sub("max.prm"), decimal_site.path(), PathMap());
  BbsParameters p;
  // No name here has a hex letter, so node 16 gets lastus16.bbs and not lastus10.bbs, which is 16
  // in hex.
  EXPECT_EQ(decimal.LastUserCandidates(p, 10).front(), decimal_site.Sub("lastus10.bbs"));
  EXPECT_EQ(decimal.LastUserCandidates(p, 16).front(), decimal_site.Sub("lastus16.bbs"));

  test::TempDir hex_site;
  hex_site.Write("lastus0a.bbs", "x");
  hex_site.Write("lastus10.bbs", "x");
  PrmSource hex(HostFileSystem(), hex_site.Sub("max.prm"), hex_site.path(), PathMap());
  EXPECT_EQ(hex.LastUserCandidates(p, 10).front(), hex_site.Sub("lastus0a.bbs"));
  EXPECT_EQ(hex.LastUserCandidates(p, 16).front(), hex_site.Sub("lastus10.bbs"));
  // 3 is written 03 in both bases, so the two names collapse into one candidate.
  EXPECT_EQ(hex.LastUserCandidates(p, 3).size(), 1u);
}

TEST(LastUserTest, LayoutFromSize) {
  EXPECT_FALSE(LastUserLayoutOfSize(459).has_value());
  EXPECT_EQ(LastUserLayoutOfSize(460), BbsLayout::kDos);
  EXPECT_EQ(LastUserLayoutOfSize(468), BbsLayout::kLinux);
  EXPECT_EQ(LastUserLayoutOfSize(920), BbsLayout::kDos);
  LastUserRecord r;
  r.name = "John";
  r.keys = 0x12345678;
  r.access_level = 77;
  for (BbsLayout l : {BbsLayout::kDos, BbsLayout::kLinux}) {
    auto back = ParseLastUser(EncodeLastUser(r, l));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->keys, 0x12345678u);
    EXPECT_EQ(back->access_level, 77);
  }
}

}  // namespace
}  // namespace plim
