// Files the door adds to a message base are never more open than the base's own: a new
// message file takes the bits of the area's newest message, a new index or last-read file
// those of the Squish data file, and a new base the default of its directory (no more than
// the directory grants). Private mail in a 0600 base stays unreadable to other users.
#include <gtest/gtest.h>

#include "fido_fixture.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_format.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

std::uint32_t Bits(const std::string& path) {
  return PermissionBits(path).value_or(07777);
}

std::uint16_t StoreOne(MessageBase& b) {
  b.StartNewMsg();
  b.SetFrom("Joe");
  b.SetTo("Sam");
  b.SetSubj("private");
  b.SetPrivate(true);
  b.WriteLine("for Sam only");
  return b.WriteMsg();
}

TEST(NewFileModesTest, MessageFilesTakeTheBitsOfTheAreasNewestMessage) {
  struct Case {
    std::uint32_t dir_bits, newest_bits;
  } cases[] = {{0755, 0600}, {0755, 0640}, {0777, 0644}};
  for (const Case& c : cases) {
    test::FidoArea area;
    ASSERT_TRUE(SetPermissionBits(area.dir(), c.dir_bits).ok());
    area.WriteMessage("1.msg", test::SampleHeader("one"), "old");
    area.WriteMessage("2.msg", test::SampleHeader("two"), "newest");
    ASSERT_TRUE(SetPermissionBits(area.tmp().Sub("1.msg"), 0666).ok());
    ASSERT_TRUE(SetPermissionBits(area.tmp().Sub("2.msg"), c.newest_bits).ok());
    auto b = area.Open();
    ASSERT_EQ(StoreOne(*b), 0);
    EXPECT_EQ(Bits(area.tmp().Sub("3.msg")), c.newest_bits) << std::oct << c.newest_bits;
    b->SetLastRead(0, 3);
    EXPECT_EQ(Bits(area.tmp().Sub("lastread")), c.newest_bits);
  }
}

TEST(NewFileModesTest, AnEmptyAreaTakesItsDirectorysDefault) {
  for (std::uint32_t dir_bits : {0700u, 0750u, 0755u}) {
    test::FidoArea area;
    ASSERT_TRUE(SetPermissionBits(area.dir(), dir_bits).ok());
    auto b = area.Open();
    ASSERT_EQ(StoreOne(*b), 0);
    EXPECT_EQ(Bits(area.tmp().Sub("1.msg")), NewFileBitsIn(area.dir())) << std::oct << dir_bits;
    EXPECT_EQ(Bits(area.tmp().Sub("1.msg")) & ~dir_bits, 0u);
  }
}

TEST(NewFileModesTest, SquishFilesTakeTheBitsOfTheDataFile) {
  test::FidoArea area;  // only its directory and file layer
  const std::string base = area.tmp().Sub("echo");
  {
    SquishBase b(area.files());
    b.SetMsgPath(base);
    ASSERT_TRUE(SetPermissionBits(area.dir(), 0700).ok());
    ASSERT_EQ(b.CreateMsgBase(0, 0), 0);
    for (const std::string& f : {SquishDataPath(base), SquishIndexPath(base), SquishLastReadPath(base)})
      EXPECT_EQ(Bits(f), NewFileBitsIn(area.dir()) & 0600) << f;
  }
  // The BBS's base is 0640; the door makes its missing last-read file.
  ASSERT_TRUE(SetPermissionBits(area.dir(), 0755).ok());
  ASSERT_TRUE(SetPermissionBits(SquishDataPath(base), 0640).ok());
  ASSERT_TRUE(RemoveFile(SquishLastReadPath(base)).ok());
  SquishBase b(area.files());
  b.SetMsgPath(base);
  ASSERT_EQ(b.OpenMsgBase(), 0);
  ASSERT_EQ(StoreOne(b), 0);
  b.SetLastRead(5, 1);
  EXPECT_EQ(Bits(SquishLastReadPath(base)), 0640u);
  EXPECT_EQ(Bits(SquishDataPath(base)), 0640u) << "an existing file keeps its bits";
}

}  // namespace
}  // namespace plim
