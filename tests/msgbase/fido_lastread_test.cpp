// Last-read pointers of a *.MSG area: "lastread" for slot 0, "lastread.bbs" for the rest.
#include <gtest/gtest.h>

#include "fido_fixture.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

using test::FidoArea;

// Slot n is a little-endian 16-bit value at byte 2*n of its file, so 17 is stored as 11 00. Slot 3
// lands at bytes 6 and 7, and the slots before it are filled with zeros, which read as 0.
TEST(FidoLastReadTest, SlotsLiveInTwoFiles) {
  FidoArea area;
  auto base = area.Open();
  EXPECT_EQ(base->GetLastRead(0), 0u);
  base->SetLastRead(0, 17);
  EXPECT_EQ(area.Read("lastread"), std::string("\x11\x00", 2));
  base->SetLastRead(3, 0x1234);
  EXPECT_EQ(area.Read("lastread.bbs"), std::string("\0\0\0\0\0\0\x34\x12", 8));
  EXPECT_EQ(base->GetLastRead(0), 17u);
  EXPECT_EQ(base->GetLastRead(3), 0x1234u);
  EXPECT_EQ(base->GetLastRead(2), 0u);
  base->SetLastRead(1, 70000);  // the low 16 bits
  EXPECT_EQ(base->GetLastRead(1), 70000u & 0xFFFF);
  // Slot 1 lies inside the 8 bytes that slot 3 already made, so its two bytes are replaced and the
  // size stays.
  EXPECT_EQ(area.Read("lastread.bbs").size(), 8u);
}

TEST(FidoLastReadTest, ShortFilesHoldNoEntryAndGrowWithZeros) {
  FidoArea area;
  area.tmp().Write("lastread.bbs", std::string("\1\0\2\0", 4));
  auto base = area.Open();
  EXPECT_EQ(base->GetLastRead(1), 2u);
  EXPECT_EQ(base->GetLastRead(3), 0u);  // 4 bytes hold slots 0 and 1 only
  // Slot 5 starts at byte 10: the 4-byte file grows to 12, with zeros for slots 2 to 4.
  base->SetLastRead(5, 9);
  EXPECT_EQ(area.Read("lastread.bbs"), std::string("\1\0\2\0\0\0\0\0\0\0\x09\0", 12));
  base->SetLastRead(2, 4);
  EXPECT_EQ(area.Read("lastread.bbs"), std::string("\1\0\2\0\4\0\0\0\0\0\x09\0", 12));
}

TEST(FidoLastReadTest, AnExistingCaseVariantIsUsed) {
  FidoArea area;
  area.tmp().Write("LASTREAD.BBS", std::string("\0\0\5\0", 4));
  area.tmp().Write("LastRead", std::string("\7\0", 2));
  auto base = area.Open();
  EXPECT_EQ(base->GetLastRead(1), 5u);
  EXPECT_EQ(base->GetLastRead(0), 7u);
  base->SetLastRead(1, 6);
  base->SetLastRead(0, 8);
  EXPECT_EQ(area.Read("LASTREAD.BBS"), std::string("\0\0\6\0", 4));
  EXPECT_EQ(area.Read("LastRead"), std::string("\x08\0", 2));
  // Still two files, so the writes made no lower-case copies beside them.
  EXPECT_EQ(FindFiles(area.dir(), "*", EntryKind::kRegularFile).size(), 2u);
}

}  // namespace
}  // namespace plim
