// The mail scan: the table, the totals, the lowering of pointers above the highest message,
// the areas it leaves out and the one-area mode.
#include "packets/mail_scan.h"

#include <gtest/gtest.h>

#include "packets/pack_mail_rig.h"

namespace plim::test {
namespace {

// Area 1 Local: 4 public. Area 2 Muffin (tag MUFFIN): 20 echo. Area 3 Quiet: none.
// Area 4 Staff: access Privil (level 30), 3 public. Area 5 Extra: 2 public, untagged in tests.
const char kBbs[] = R"(layout dos
sysop Sam Sysop
system Muffin Test BBS
packet MUFFIN
class Normal 10
class Privil 30
area Local
  access Normal
  attr public private
  messages 4 public
area Muffin
  access Normal
  tag MUFFIN
  attr public echo
  messages 20 echo
area Quiet
  access Normal
  attr public
area Staff
  access Privil
  attr public
  messages 3 public
area Extra
  access Normal
  type msg
  attr public
  messages 2 public
)";

// Every test starts with areas 1 to 4 tagged and 5 untagged. The last Output() call drops what the
// setup printed, so later searches see only the scan's own text.
class MailScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.Build(kBbs);
    rig.TagAll();
    rig.settings.SetTagged(5, false);
    rig.Output();
  }
  MailRig rig;
};

TEST_F(MailScanTest, TableRowsTotalsAndTheAreasLeftOut) {
  rig.SetLastRead(2, 5);
  MailScope scope = rig.Scope();
  // With true the scan walks the tagged areas; with false it looks only at the area number that
  // follows. The last argument is the limit on messages in a packet.
  ScanResult r = ScanMail(rig.io().view(), scope, true, 1, 10);
  const std::string out = rig.Output();

  EXPECT_TRUE(r.has_mail);
  // 4 from Local plus 20 - 5 = 15 from MUFFIN. Staff adds nothing because the caller's class is
  // too low, Extra because it is untagged.
  EXPECT_EQ(r.total, 19u);
  // Indexed by area number, so slot 0 belongs to no area and five areas need six slots.
  EXPECT_EQ(r.valid_bases, (std::vector<bool>{false, true, true, false, false, false}));
  EXPECT_NE(out.find("     Base               Highest          LastRead             UnRead  "),
            std::string::npos);
  EXPECT_NE(out.find(ScanRow(1, "Local", 4, 0, 4)), std::string::npos);
  EXPECT_NE(out.find(ScanRow(2, "MUFFIN", 20, 5, 15)), std::string::npos);
  EXPECT_EQ(ScanRow(2, "MUFFIN", 20, 5, 15),
            "   2.MUFFIN              20                   5                15");
  // The empty area overwrites itself; the denied and the untagged area show nothing.
  EXPECT_NE(out.find("Searching...\r"), std::string::npos);
  EXPECT_EQ(out.find("   4."), std::string::npos);
  EXPECT_EQ(out.find("   5."), std::string::npos);
  EXPECT_NE(out.find("Total messages: 19"), std::string::npos);
  EXPECT_NE(out.find("Package Size set to : 10"), std::string::npos);
  // The smaller of the total and the limit: 19 waiting against 10 allowed.
  EXPECT_NE(out.find("You will receive 10 messages"), std::string::npos);
  EXPECT_NE(out.find("Reset Maximum messages to get all the messages."), std::string::npos);
  EXPECT_EQ(out.find("No Messages to pack"), std::string::npos);
}

TEST_F(MailScanTest, EverythingFitsUnderTheLimit) {
  MailScope scope = rig.Scope();
  ScanResult r = ScanMail(rig.io().view(), scope, true, 1, 500);
  const std::string out = rig.Output();
  // All of Local and MUFFIN, 4 + 20, since no pointer has been moved; below the limit of 500, so
  // the hint to raise it must not appear.
  EXPECT_EQ(r.total, 24u);
  EXPECT_NE(out.find("You will receive 24 messages"), std::string::npos);
  EXPECT_EQ(out.find("Reset Maximum"), std::string::npos);
}

// An area without an echo tag (a local area, netmail) shows the name the packet presents it
// under: its area name.
TEST(MailScanNamesTest, AreaWithoutTagShowsItsName) {
  MailRig rig;
  rig.Build(
      "sysop Sam Sysop\nsystem S\npacket S\nclass Normal 10\n"
      "area Chatter\n  tag\n  access Normal\n  messages 2 public\n");
  rig.TagAll();
  rig.Output();
  MailScope scope = rig.Scope();
  ScanMail(rig.io().view(), scope, true, 1, 500);
  EXPECT_NE(rig.Output().find(ScanRow(1, "Chatter", 2, 0, 2)), std::string::npos);
  // The name is put in for display only; the scan must not write it back into the area's tag.
  EXPECT_EQ(rig.bbs.areas.current().tag, "");
}

// Checks the row text alone, without a scan: the 20 letters of the tag are cut to 15 so the
// columns after it keep their places.
TEST_F(MailScanTest, LongTagIsCutToFifteen) {
  EXPECT_EQ(ScanRow(12, "A_VERY_LONG_ECHO_TAG", 1, 0, 1),
            "  12.A_VERY_LONG_ECH      1                   0                 1");
}

TEST_F(MailScanTest, PointerAboveHighestIsLoweredAtOnceAndTheAreaIsNotMarked) {
  // Local has only 4 messages, so the pointer comes down from 99 to 4. That leaves nothing above
  // it, and the area counts as having no new mail in this same scan.
  rig.SetLastRead(1, 99);
  rig.SetLastRead(2, 20);  // equal to the highest: left alone, no new mail
  // A scan that finds no mail waits for a key, so one is queued before the call.
  rig.io_rig.conn.Type("x");
  MailScope scope = rig.Scope();
  ScanResult r = ScanMail(rig.io().view(), scope, true, 1, 500);
  EXPECT_FALSE(r.valid_bases[1]);
  EXPECT_FALSE(r.valid_bases[2]);
  EXPECT_FALSE(r.has_mail);
  EXPECT_EQ(rig.LastRead(1), 4u);
  EXPECT_EQ(rig.LastRead(2), 20u);
  EXPECT_NE(rig.Output().find("No Messages to pack"), std::string::npos);
}

TEST_F(MailScanTest, LoweringHonoursSetLastRead) {
  rig.SetLastRead(1, 99);
  rig.set_last_read = false;
  rig.io_rig.conn.Type("x");
  MailScope scope = rig.Scope();
  (void)ScanMail(rig.io().view(), scope, true, 1, 500);
  // With the switch off the pointer keeps its value, even though the highest message is 4.
  EXPECT_EQ(rig.LastRead(1), 99u);
}

TEST_F(MailScanTest, DeletedMessagesAreNotCounted) {
  rig.area->OpenArea(2);
  MessageBase* base = rig.area->base();
  ASSERT_NE(base, nullptr);
  // Deleting these leaves the highest number at 20 but makes gaps above the pointer. Highest minus
  // pointer would give 18; without the three deleted ones it is 15.
  for (std::uint32_t n : {4u, 5u, 6u}) {
    base->SeekFirst(n);
    ASSERT_TRUE(base->SeekFound());
    base->ReadHeader();
    base->DeleteMsg();
  }
  rig.SetLastRead(2, 2);
  MailScope scope = rig.Scope();
  ScanResult r = ScanMail(rig.io().view(), scope, false, 2, 500);
  // HiNum 20, 17 messages left: the 15 above the pointer are what the packet will hold.
  EXPECT_EQ(r.total, 15u);
  EXPECT_NE(rig.Output().find(ScanRow(2, "MUFFIN", 20, 2, 15)), std::string::npos);
}

TEST_F(MailScanTest, NoMailShowsTheMessageAndWaitsForAKey) {
  for (int i = 1; i <= 5; ++i) rig.settings.SetTagged(i, false);
  rig.io_rig.conn.Type("x");
  MailScope scope = rig.Scope();
  ScanResult r = ScanMail(rig.io().view(), scope, true, 1, 500);
  EXPECT_FALSE(r.has_mail);
  EXPECT_EQ(r.total, 0u);
  EXPECT_NE(rig.Output().find("No Messages to pack"), std::string::npos);
  EXPECT_FALSE(rig.io_rig.conn.DataReady());  // the key was taken
}

TEST_F(MailScanTest, OneAreaModeNeedsNoTagButAccess) {
  struct Case {
    int area;
    bool has_mail;
    std::uint32_t total;
  };
  // Area 5 is untagged but open to the caller, so its 2 messages count. Area 4 is tagged but
  // closed to the caller's class, and area 3 is empty; both report no mail.
  for (const Case& c : {Case{5, true, 2}, Case{4, false, 0}, Case{3, false, 0}}) {
    SCOPED_TRACE(c.area);
    // Queued in each round because two of the three cases end at the wait for a key.
    rig.io_rig.conn.Type("x");
    MailScope scope = rig.Scope();
    ScanResult r = ScanMail(rig.io().view(), scope, false, c.area, 500);
    EXPECT_EQ(r.has_mail, c.has_mail);
    EXPECT_EQ(r.total, c.total);
    const std::string out = rig.Output();
    // The one-area mode writes no "Searching..." line.
    EXPECT_EQ(out.find("Searching..."), std::string::npos);
    if (!c.has_mail) {
      EXPECT_EQ(out.find("   " + std::to_string(c.area) + "."), std::string::npos);
    }
  }
}

TEST_F(MailScanTest, PrivilegedCallerSeesEveryTaggedArea) {
  MailScope scope = rig.Scope(true);
  ScanResult r = ScanMail(rig.io().view(), scope, true, 1, 500);
  EXPECT_TRUE(r.valid_bases[4]);
  // 4 + 20 + 3 from Staff, which the privileged caller may read. Extra still adds nothing:
  // privilege lifts the access check, not the need for a tag.
  EXPECT_EQ(r.total, 27u);
}

TEST_F(MailScanTest, DebugLogsCountsAndPointers) {
  rig.debug = true;
  MailScope scope = rig.Scope();
  (void)ScanMail(rig.io().view(), scope, false, 2, 500);
  bool msgs = false, pointers = false;
  // Looks for the exact lines anywhere in the log, so their order and other entries do not matter.
  for (const auto& l : rig.log.lines) {
    if (l == "Msgs = 20") msgs = true;
    if (l == "Last Read = 0 HiNum = 20") pointers = true;
  }
  EXPECT_TRUE(msgs);
  EXPECT_TRUE(pointers);
}

}  // namespace
}  // namespace plim::test
