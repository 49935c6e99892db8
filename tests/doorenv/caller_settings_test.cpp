// plimuser.dat: the record codec, matching, load and save, the session's level, damaged
// files and two nodes writing at once.
#include "doorenv/caller_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>

#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// Tests a file of fixed-size caller records at three levels: the codec on bytes alone, the
// matching rule on pairs of records, and load and save on a real file in a temporary directory.
// The fixture writes and reads that file through the codec, so a test can set it up and inspect it
// without the load and save under test. A session loads first, which finds or appends the caller's
// record, then changes its own copy and saves it back. The last test runs two threads that share
// only the path.
UserSettings Caller(const std::string& name, const std::string& alias, std::int16_t level = 10) {
  return SessionCallerSettings(name, alias, level);
}

TEST(SessionCallerSettingsTest, NewCallerDefaultsAndCutNames) {
  // Fifty letters for a field of 40: the name is cut when the record is made, not first when it is
  // encoded.
  UserSettings s = SessionCallerSettings(std::string(50, 'n'), "alias", 77);
  EXPECT_EQ(s.name, std::string(40, 'n'));
  EXPECT_EQ(s.alias, "alias");
  EXPECT_EQ(s.level, 77);
  EXPECT_EQ(s.archiver, 0);
  EXPECT_EQ(s.protocol, 0);
  EXPECT_EQ(s.last_user_date, 0u);
  EXPECT_EQ(s.include_welcome + s.include_latest + s.include_logoff + s.include_new_files, 0);
  for (int area = 1; area <= kTaggedAreaCount; ++area) ASSERT_FALSE(s.IsTagged(area));
}

// A name is a length byte and 40 characters, so the alias starts at 41 and the level at 82. Moving
// a field would misread every record already on disk.
TEST(UserSettingsCodecTest, FieldsAtTheirOffsets) {
  UserSettings s = Caller("Jane Caller", "Janie", -2);
  s.last_user_date = 0x01020304;
  s.SetTagged(1, true);
  s.SetTagged(1000, true);
  s.SetTagged(1001, true);  // no tag byte: ignored
  s.archiver = 3;
  s.protocol = -1;
  s.include_welcome = 1;
  s.include_new_files = 1;
  Bytes b = EncodeUserSettings(s);
  ASSERT_EQ(b.size(), kUserSettingsSize);
  EXPECT_EQ(b[0], 11);
  EXPECT_EQ(b[1], 'J');
  EXPECT_EQ(b[41], 5);
  EXPECT_EQ(LoadU16(&b[82]), 0xFFFE);
  EXPECT_EQ(LoadU32(&b[84]), 0x01020304u);
  // Area n has its byte at 87 + n, as areas count from 1: area 1 at 88, just after the four date
  // bytes, and area 1000 at 1087, just before the archiver at 1088.
  EXPECT_EQ(b[87 + 1], 1);
  EXPECT_EQ(b[87 + 2], 0);
  EXPECT_EQ(b[87 + 1000], 1);
  EXPECT_EQ(LoadU32(&b[1088]), 3u);
  // -1 in the protocol's three bytes; the top byte is the plain-QWK switch, off.
  EXPECT_EQ(LoadU32(&b[1092]), 0x00FFFFFFu);
  EXPECT_EQ(b[1096], 1);
  EXPECT_EQ(b[1097], 0);
  EXPECT_EQ(b[1099], 1);
  UserSettings back = DecodeUserSettings(b.data());
  // Equality covers the protocol of -1, so decoding has to extend the sign of its three bytes;
  // 0x00FFFFFF taken plainly would be 16777215.
  EXPECT_EQ(back, s);
  EXPECT_TRUE(back.IsTagged(1000));
  EXPECT_FALSE(back.IsTagged(1001));
  // By the offset rule area 0 would fall on byte 87, the last one of the date, so it has no tag
  // either.
  EXPECT_FALSE(back.IsTagged(0));
}

TEST(UserSettingsCodecTest, OverlongNameLengthIsCut) {
  Bytes b = EncodeUserSettings(Caller("A", "B"));
  // A length of 200 would run through the alias and level into the tags; decoding stops at the 40
  // characters the field holds.
  b[0] = 200;
  EXPECT_EQ(DecodeUserSettings(b.data()).name.size(), 40u);
}

// Either the names or the aliases agreeing is enough. Two empty fields do not agree, or Bob
// without an alias would be given the record of Jane without one.
TEST(SettingsMatchTest, NameOrAliasIgnoringCaseEmptyMatchesNothing) {
  struct Case {
    UserSettings stored, given;
    bool match;
  } cases[] = {
      {Caller("JANE CALLER", "X"), Caller("Jane Caller", "Y"), true},
      {Caller("Old Name", "Janie"), Caller("New Name", "JANIE"), true},
      {Caller("A", "B"), Caller("C", "D"), false},
      {Caller("", ""), Caller("", ""), false},
      {Caller("", "Janie"), Caller("", "Jane"), false},
      {Caller("Jane", ""), Caller("Bob", ""), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SettingsMatch(c.stored, c.given), c.match) << c.stored.name << "/" << c.given.name;
}

class CallerSettingsTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so dir_, paths_ and clock_ must stay above
  // files_ and path_, which use them.
  CallerSettingsTest() : files_(HostFileSystem(), paths_, clock_), path_(CallerSettingsPath(dir_.path())) {}

  // Bytes after the last whole record are left out, so tests that care about stray bytes check the
  // file's length themselves.
  std::vector<UserSettings> Records() {
    std::string bytes = dir_.Read(kCallerSettingsFileName);
    std::vector<UserSettings> out;
    for (std::size_t off = 0; off + kUserSettingsSize <= bytes.size(); off += kUserSettingsSize)
      out.push_back(DecodeUserSettings(reinterpret_cast<const std::uint8_t*>(bytes.data()) + off));
    return out;
  }
  void WriteRecords(const std::vector<UserSettings>& records, const std::string& tail = "") {
    std::string bytes;
    for (const auto& r : records) {
      Bytes b = EncodeUserSettings(r);
      bytes.append(b.begin(), b.end());
    }
    dir_.Write(kCallerSettingsFileName, bytes + tail);
  }

  test::TempDir dir_;
  PathMap paths_;
  FakeClock clock_;
  SharedFiles files_;
  std::string path_;
};

TEST_F(CallerSettingsTest, FirstCallerCreatesTheFileWithDefaults) {
  UserSettings s = Caller("Jane Caller", "Jane Caller");
  ASSERT_TRUE(LoadCallerSettings(files_, path_, 1700000000, s).ok());
  EXPECT_EQ(s.last_user_date, 1700000000u);
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  // The caller's copy and the record on disk are equal, so the date is set before the record is
  // appended.
  EXPECT_EQ(records[0], s);
  EXPECT_EQ(records[0].archiver, 0);
  EXPECT_EQ(records[0].protocol, 0);
  EXPECT_FALSE(records[0].IsTagged(1));
}

TEST_F(CallerSettingsTest, NewCallerIsAppendedAtTheEnd) {
  WriteRecords({Caller("A", "A"), Caller("B", "B")});
  UserSettings s = Caller("C", "C");
  ASSERT_TRUE(LoadCallerSettings(files_, path_, 5, s).ok());
  auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].name, "C");
  EXPECT_EQ(records[2].last_user_date, 5u);
}

TEST_F(CallerSettingsTest, ReturningCallerFoundByAliasGetsStoredRecordButSessionLevel) {
  UserSettings stored = Caller("Old Name", "Janie", 5000);
  stored.archiver = 4;
  stored.SetTagged(12, true);
  WriteRecords({Caller("Other", "Other"), stored});
  std::string before = dir_.Read(kCallerSettingsFileName);

  UserSettings s = Caller("New Name", "JANIE", 20);
  ASSERT_TRUE(LoadCallerSettings(files_, path_, 99, s).ok());
  EXPECT_EQ(s.name, "Old Name");  // the stored name, as found
  EXPECT_EQ(s.archiver, 4);
  EXPECT_TRUE(s.IsTagged(12));
  EXPECT_EQ(s.level, 20);  // the BBS's level of this session, never the stored 5000
  // The new date is in the caller's copy only; the file keeps the old one until a save.
  EXPECT_EQ(s.last_user_date, 99u);
  EXPECT_EQ(dir_.Read(kCallerSettingsFileName), before);  // a load that finds writes nothing
}

TEST_F(CallerSettingsTest, LoweredLevelIsWrittenBackAtSave) {
  WriteRecords({Caller("Jane", "Jane", 10000)});
  UserSettings s = Caller("Jane", "Jane", 10);
  ASSERT_TRUE(LoadCallerSettings(files_, path_, 1, s).ok());
  // The load has already put 10 in place of the stored 10000, so the save writes the lowered level
  // and the old one cannot come back.
  ASSERT_TRUE(SaveCallerSettings(files_, path_, s).ok());
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, 10);
}

TEST_F(CallerSettingsTest, TwoCallersWithoutAliasNeverShareARecord) {
  UserSettings a = Caller("Ann", "");
  UserSettings b = Caller("Bob", "");
  ASSERT_TRUE(LoadCallerSettings(files_, path_, 1, a).ok());
  // If empty aliases matched, this load would find Ann's record and give Bob her name and
  // settings.
  ASSERT_TRUE(LoadCallerSettings(files_, path_, 2, b).ok());
  EXPECT_EQ(b.name, "Bob");
  EXPECT_EQ(Records().size(), 2u);
}

TEST_F(CallerSettingsTest, FirstOfTwoMatchingRecordsIsReadAndWritten) {
  UserSettings first = Caller("Jane", "J1");
  first.protocol = 1;
  UserSettings second = Caller("Jane", "J2");
  second.protocol = 2;
  // The matches stand at index 1 and 2, so a save that wrote to the start or the end of the file
  // would show.
  WriteRecords({Caller("X", "X"), first, second});
  UserSettings s = Caller("Jane", "Jane");
  ASSERT_TRUE(LoadCallerSettings(files_, path_, 1, s).ok());
  EXPECT_EQ(s.protocol, 1);
  s.protocol = 0;
  s.SetTagged(3, true);
  ASSERT_TRUE(SaveCallerSettings(files_, path_, s).ok());
  auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].protocol, 0);
  EXPECT_TRUE(records[1].IsTagged(3));
  EXPECT_EQ(records[2], second);
}

TEST_F(CallerSettingsTest, ChangesAreKeptOnlyWhenSaved) {
  UserSettings s = Caller("Jane", "Jane");
  ASSERT_TRUE(LoadCallerSettings(files_, path_, 1, s).ok());
  s.archiver = 2;
  ASSERT_TRUE(SaveCallerSettings(files_, path_, s).ok());
  // A session that ends without quitting changes nothing on disk.
  UserSettings lost = Caller("Jane", "Jane");
  ASSERT_TRUE(LoadCallerSettings(files_, path_, 2, lost).ok());
  lost.archiver = 3;
  UserSettings next = Caller("Jane", "Jane");
  ASSERT_TRUE(LoadCallerSettings(files_, path_, 3, next).ok());
  EXPECT_EQ(next.archiver, 2);
  // Three loads and a save leave one record: only the first load found nothing and appended.
  EXPECT_EQ(Records().size(), 1u);
}

TEST_F(CallerSettingsTest, SaveOfAnUnknownCallerAppendsAndCreates) {
  UserSettings s = Caller("Nobody", "Nobody");
  ASSERT_TRUE(SaveCallerSettings(files_, path_, s).ok());
  ASSERT_TRUE(SaveCallerSettings(files_, path_, Caller("Other", "Other")).ok());
  auto records = Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].name, "Nobody");
}

TEST_F(CallerSettingsTest, OddLengthFileIsReadToItsLastWholeRecordAndAppendedAtTheBoundary) {
  UserSettings tail_caller = Caller("Tail", "Tail");
  Bytes tail = EncodeUserSettings(tail_caller);
  // 500 bytes hold the whole name and alias, which end at byte 81, so a search that accepted a
  // partial record would find Tail here.
  WriteRecords({Caller("A", "A"), Caller("B", "B")}, std::string(tail.begin(), tail.begin() + 500));
  // The broken record is not found...
  UserSettings s = Caller("Tail", "Tail");
  ASSERT_TRUE(LoadCallerSettings(files_, path_, 7, s).ok());
  // ...and the new one goes where it began, so every record is whole again.
  std::string bytes = dir_.Read(kCallerSettingsFileName);
  // The new record starts at 2 * kUserSettingsSize and covers the 500 stray bytes. Added at the
  // very end, it would lie off the boundary and be misread.
  EXPECT_EQ(bytes.size(), 3 * kUserSettingsSize);
  auto records = Records();
  EXPECT_EQ(records[0].name, "A");
  EXPECT_EQ(records[1].name, "B");
  EXPECT_EQ(records[2].name, "Tail");
  EXPECT_EQ(records[2].last_user_date, 7u);
}

TEST_F(CallerSettingsTest, UnwritableDirectoryIsReportedAndKeepsTheEntryRecord) {
  SharedFiles files(HostFileSystem(), paths_, clock_);
  UserSettings s = Caller("Jane", "Jane", 30);
  Status st = LoadCallerSettings(files, dir_.Sub("no/such/dir/plimuser.dat"), 4, s);
  // The load reports the failure but still sets the date and keeps the name and level, so the
  // session has a usable record.
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(s.name, "Jane");
  EXPECT_EQ(s.level, 30);
  EXPECT_EQ(s.last_user_date, 4u);
}

// Two nodes whose new callers arrive at the same moment: every record survives whole.
TEST_F(CallerSettingsTest, TwoWritersAppendingAtOnceKeepEveryRecord) {
  constexpr int kPerWriter = 40;
  auto writer = [&](char node) {
    // Each thread builds its own path map, clock and file object, as two separate nodes would, so
    // nothing in memory keeps their writes apart.
    PathMap paths;
    std::unique_ptr<Clock> clock = MakeSystemClock();
    SharedFiles files(HostFileSystem(), paths, *clock);
    for (int i = 0; i < kPerWriter; ++i) {
      std::string name = std::string(1, node) + "-caller-" + std::to_string(i);
      UserSettings s = Caller(name, name);
      s.SetTagged(i + 1, true);
      EXPECT_TRUE(LoadCallerSettings(files, path_, static_cast<std::uint32_t>(i), s).ok());
      s.archiver = node == 'a' ? 2 : 3;
      EXPECT_TRUE(SaveCallerSettings(files, path_, s).ok());
    }
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  std::string bytes = dir_.Read(kCallerSettingsFileName);
  // Exactly 80 records: a lost append would leave fewer, and a save that missed its own record
  // would add more.
  EXPECT_EQ(bytes.size(), 2 * kPerWriter * kUserSettingsSize);
  std::set<std::string> names;
  for (const auto& r : Records()) {
    names.insert(r.name);
    EXPECT_EQ(r.alias, r.name);
    EXPECT_EQ(r.archiver, r.name[0] == 'a' ? 2 : 3) << r.name;
    // The number follows the nine characters of "a-caller-", so a-caller-12 must have area 13
    // tagged. A record mixed from two callers would fail here or on the fields above.
    int i = std::stoi(r.name.substr(9));
    EXPECT_TRUE(r.IsTagged(i + 1)) << r.name;
  }
  EXPECT_EQ(names.size(), 2u * kPerWriter);
}

}  // namespace
}  // namespace plim
