// The BlueWave offline configuration: ROOT.OLC and ROOT.PDQ as readers write them make the
// caller's tags exactly the listed areas the caller may use; without the area-change
// announcement nothing changes; damaged files of any size are read safely.
#include "packets/offline_config.h"

#include <gtest/gtest.h>

#include "platform/dos_path.h"
#include "reply_rig.h"

namespace plim {
namespace {

// Areas 4 and 9 are tagged at the start, so a test can tell whether old tags were replaced or left
// alone.
class OfflineConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.Build();
    rig.settings.SetTagged(4, true);
    rig.settings.SetTagged(9, true);
  }
  // Collects the tagged area numbers from 1 to 12 in rising order, so expected lists must be
  // sorted.
  std::vector<int> Tagged() {
    std::vector<int> t;
    for (int n = 1; n <= 12; ++n)
      if (rig.settings.IsTagged(n)) t.push_back(n);
    return t;
  }
  test::ReplyRig rig;
};

// The sections cover a lower-case name, blanks inside the brackets, an area closed to the caller,
// an unknown one and one with Scan = NONE.
constexpr char kOlc[] =
    "[Global Mail Host Configuration]\r\n"
    "AreaChanges = ON\r\n"
    "MenuHotKeys = ON\r\n"
    "\r\n"
    "[LOCAL]\r\n"
    "Scan = ALL\r\n"
    "[fido_chat]\r\n"
    "Scan = PERSALL\r\n"
    "[ PLAIN ]\r\n"
    "Scan = PERSONLY\r\n"
    "[SECRET]\r\n"
    "Scan = ALL\r\n"
    "[NOWHERE]\r\n"
    "Scan = ALL\r\n"
    "[NOPRIV]\r\n"
    "Scan = NONE\r\n";

TEST_F(OfflineConfigTest, OlcTagsExactlyTheWantedAreasTheCallerMayUse) {
  const std::string text = kOlc;
  OfflineConfig c = ParseOlc(Bytes(text.begin(), text.end()));
  EXPECT_TRUE(c.area_changes);
  // Parsing trims the blanks around PLAIN, keeps order and letter case, and drops NOPRIV for its
  // NONE. Access and existence are checked only when the result is applied.
  EXPECT_EQ(c.areas, (std::vector<std::string>{"LOCAL", "fido_chat", "PLAIN", "SECRET", "NOWHERE"}));
  ApplyOfflineConfig(c, *rig.ctx);
  EXPECT_EQ(Tagged(), (std::vector<int>{1, 2, 8}));
  EXPECT_TRUE(rig.Logged("Offline config: no access to SECRET"));
  EXPECT_TRUE(rig.Logged("Offline config: no area NOWHERE"));
}

TEST_F(OfflineConfigTest, WithoutAreaChangesNothingChanges) {
  const std::string text = "[Global Mail Host Configuration]\nAreaChanges = OFF\n[LOCAL]\nScan = ALL\n";
  ApplyOfflineConfig(ParseOlc(Bytes(text.begin(), text.end())), *rig.ctx);
  EXPECT_EQ(Tagged(), (std::vector<int>{4, 9}));
  // The flag word is set but is not kPdqAreaChanges, so the listed area must be ignored.
  ApplyOfflineConfig(ParsePdq(EncodePdq(0x0001, {"LOCAL"})), *rig.ctx);
  EXPECT_EQ(Tagged(), (std::vector<int>{4, 9}));
}

TEST_F(OfflineConfigTest, PdqListsTagsOrNames) {
  ApplyOfflineConfig(ParsePdq(EncodePdq(kPdqAreaChanges, {"local", "MSG_ECHO", "Netmail", "", "DIV"})),
                     *rig.ctx);
  // The empty entry and DIV add no tag, and the starting tags 4 and 9 are gone.
  EXPECT_EQ(Tagged(), (std::vector<int>{1, 3, 7}));
}

TEST_F(OfflineConfigTest, PdqOfAnySizeIsReadSafely) {
  Bytes full = EncodePdq(kPdqAreaChanges, {"LOCAL", "NOPRIV"});
  // Cuts the file at every length from empty to whole. The announcement counts only once the full
  // header is there, and a cut entry may never raise the count above two.
  for (std::size_t n = 0; n <= full.size(); ++n) {
    OfflineConfig c = ParsePdq(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_EQ(c.area_changes, n >= kPdqHeaderSize) << n;
    EXPECT_LE(c.areas.size(), 2u);
  }
  Bytes unterminated = EncodePdq(kPdqAreaChanges, {});
  // 68 bytes without a terminating zero: three full entries of 21 and a rest of 5, which is still
  // read as a fourth name.
  unterminated.insert(unterminated.end(), 21 * 3 + 5, 'A');
  OfflineConfig c = ParsePdq(unterminated);
  ASSERT_EQ(c.areas.size(), 4u);
  EXPECT_EQ(c.areas[0], std::string(21, 'A'));
  EXPECT_EQ(c.areas[3], "AAAAA");
}

TEST_F(OfflineConfigTest, FileIsFoundInAnyCaseOlcFirst) {
  const std::string dir = rig.Path("upload");
  const std::string text = "[Global Mail Host Configuration]\nAreaChanges = ON\n[NOPRIV]\nScan = ALL\n";
  ASSERT_TRUE(WriteWholeFile(JoinPath(dir, "muffin.olc"), Bytes(text.begin(), text.end())).ok());
  ASSERT_TRUE(WriteWholeFile(JoinPath(dir, "MUFFIN.PDQ"), EncodePdq(kPdqAreaChanges, {"LOCAL"})).ok());
  EXPECT_TRUE(ApplyOfflineConfigFile(dir, "MUFFIN", *rig.ctx));
  // Area 9 is NOPRIV from the OLC file; had the PDQ been used, LOCAL would have given area 1.
  EXPECT_EQ(Tagged(), (std::vector<int>{9}));
  EXPECT_FALSE(ApplyOfflineConfigFile(rig.Path("bbs"), "MUFFIN", *rig.ctx));
}

}  // namespace
}  // namespace plim
