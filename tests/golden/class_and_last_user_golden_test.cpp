// The BBS's access-class file (46-byte records in the DOS layout, 48 in the Linux one) and
// the node's last-user record (460 and 468 bytes) as literal images, both directions.
#include <gtest/gtest.h>

#include "bbsdata/access_classes.h"
#include "bbsdata/last_user.h"
#include "golden/golden_image.h"

namespace plim {
namespace {

using golden::At;
using golden::Concat;
using golden::Image;
using golden::SameBytes;

// Two classes, Normal (10, alias Norm) and Privil (30, alias Priv). The name heap follows
// the last record: 0 "Normal"  7 "Norm"  12 "Privil"  19 "Priv".
Bytes ClassFile(std::uint8_t record_size) {
  const Bytes heap = Image(24, {At(0, "Normal"), At(7, "Norm"), At(12, "Privil"), At(19, "Priv")});
  return Concat({Image(12,
                       {
                           At(0, {0x21, 0x93, 0x7C, 0x8F}),  // identifier 0x8F7C9321
                           At(4, {0x0C, 0x00}),              // first record at 12
                           At(6, {0x02, 0x00}),              // two records
                           At(8, {record_size, 0x00}),       // record size
                       }),
                 Image(record_size, {At(0, {0x0A, 0x00}), At(4, {0x00, 0x00}), At(8, {0x07, 0x00})}),
                 Image(record_size, {At(0, {0x1E, 0x00}), At(4, {0x0C, 0x00}), At(8, {0x13, 0x00})}), heap});
}

TEST(ClassFileGolden, BothLayoutsBothDirections) {
  for (std::uint8_t size : {std::uint8_t{46}, std::uint8_t{48}}) {
    SCOPED_TRACE(int{size});
    ClassFileError error = ClassFileError::kBadIdentifier;
    const ClassTable t = ParseClassFile(ClassFile(size), &error);
    EXPECT_EQ(error, ClassFileError::kNone);
    EXPECT_EQ(t.record_size, size);
    ASSERT_EQ(t.classes.size(), 2u);
    EXPECT_EQ(t.classes[0].level, 10);
    EXPECT_EQ(t.classes[0].name, "Normal");
    EXPECT_EQ(t.classes[0].alias, "Norm");
    EXPECT_EQ(t.classes[1].level, 30);
    EXPECT_EQ(t.classes[1].name, "Privil");
    EXPECT_EQ(t.classes[1].alias, "Priv");
    EXPECT_TRUE(SameBytes(EncodeClassFile(t.classes, size), ClassFile(size)));
  }
}

TEST(ClassFileGolden, IdentifierOneOff) {
  Bytes f = ClassFile(46);
  f[0] = 0x20;  // 0x8F7C9320
  ClassFileError error = ClassFileError::kNone;
  EXPECT_TRUE(ParseClassFile(f, &error).classes.empty());
  EXPECT_EQ(error, ClassFileError::kBadIdentifier);
}

// The caller's record: name at 0 (36), alias at 72 (21), last-read slot 108, minutes 110;
// keys, the session word and the level at 196/232/404 (DOS) or 200/238/412 (Linux).
struct LastUserLayout {
  const char* name;
  std::size_t size, keys, word, level;
  BbsLayout layout;
};
const LastUserLayout kLastUserLayouts[] = {
    {"dos", 460, 196, 232, 404, BbsLayout::kDos},
    {"linux", 468, 200, 238, 412, BbsLayout::kLinux},
};

Bytes LastUserImage(const LastUserLayout& l) {
  return Image(l.size, {
                           At(0, "Joe User"), At(72, "Joey"), At(108, {0x07, 0x00}),  // last-read slot 7
                           At(110, {0x2A, 0x00}),                                     // 42 minutes left
                           At(l.keys, {0x01, 0x01, 0x00, 0x80}),                 // keys 1, 9 and the top key
                           At(l.word, {0x03, 0x00}), At(l.level, {0x64, 0x00}),  // level 100
                       });
}

TEST(LastUserGolden, BothLayoutsBothDirections) {
  for (const LastUserLayout& l : kLastUserLayouts) {
    SCOPED_TRACE(l.name);
    Bytes image = LastUserImage(l);
    std::optional<LastUserRecord> u = ParseLastUser(image);
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->layout, l.layout);
    EXPECT_EQ(u->name, "Joe User");
    EXPECT_EQ(u->alias, "Joey");
    EXPECT_EQ(u->last_read_slot, 7);
    EXPECT_EQ(u->minutes_remaining, 42);
    EXPECT_EQ(u->keys, 0x80000101u);
    EXPECT_EQ(u->session_word, 3);
    EXPECT_EQ(u->access_level, 100);
    EXPECT_TRUE(SameBytes(EncodeLastUser(*u, l.layout), image));

    // Bytes the door does not read (the city at 36, the phone at 93) stay out of its fields.
    image[36] = 'X', image[93] = '5';
    EXPECT_EQ(ParseLastUser(image)->name, "Joe User");
    EXPECT_EQ(ParseLastUser(image)->alias, "Joey");
  }
}

// A file of records for several callers: its size tells the layout, the first record is read.
TEST(LastUserGolden, LayoutFromTheFileSize) {
  EXPECT_EQ(LastUserLayoutOfSize(460), BbsLayout::kDos);
  EXPECT_EQ(LastUserLayoutOfSize(468), BbsLayout::kLinux);
  EXPECT_EQ(LastUserLayoutOfSize(2 * 468), BbsLayout::kLinux);
  EXPECT_EQ(LastUserLayoutOfSize(459), std::nullopt);
  const Bytes two = Concat({LastUserImage(kLastUserLayouts[1]), Image(468, {At(0, "Other")})});
  EXPECT_EQ(ParseLastUser(two)->access_level, 100);
}

}  // namespace
}  // namespace plim
