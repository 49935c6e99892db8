/*
 * Checks who may enter an area: by class level, key terms, barricade file, privileged status or
 * division entry. Each AccessTest case builds the data set from kBbs afresh; Access then finds the
 * area by name and calls HasAccess for a made-up caller. Log and debug lines pile up within a
 * case, so a comparison of the whole log must follow the first check or a clear. CheckKeysTest
 * calls the key parser directly, without a data set.
 */
#include <gtest/gtest.h>

#include "bbs_fixture.h"
#include "bbsdata/access_control.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

// A class line gives a name, a level and sometimes an alias, so Normal is level 10 and also
// answers to Norm. Misc\Gone.Bar has no barricadefile block on purpose, and Misc\Binary.Bar is
// written as raw bytes by its own test.
constexpr char kBbs[] = R"(
class Twit 0
class Normal 10 Norm
class Privil 30
class Sysop 100
area Plain
  access Normal
area Lower
  access normal
area ByAlias
  access NORM
area Keys1A
  access Normal/1A
area NotC
  access Normal/!C
area OneNotTwo
  access Normal/1!2
area LowerKey
  access Normal/a
area Outside
  access Normal/1#
area LoneBang
  access Normal/1!
area NoClass
  access Nosuch
division begin Div
area Barred
  access Privil
  barricade Misc\Barred.Bar
area Missing
  access Normal
  barricade Misc\Gone.Bar
area Order
  access Privil
  barricade Misc\Order.Bar
area Fallthrough
  access Privil
  barricade Misc\Fall.Bar
area Stop
  access Privil
  barricade Misc\Stop.Bar
area Empty
  access
area Long
  access Privil
  barricade Misc\Long.Bar
area Binary
  access Privil
  barricade Misc\Binary.Bar
division end
barricadefile Misc\Long.Bar
  line !JOHN_DOE_WITH_A_VERY_LONG_NAME_THAT_RUNS_PAST Privil
  line !JOHN_DOE Privil
barricadefile Misc\Barred.Bar
  line !JOHN_DOE Privil
barricadefile Misc\Order.Bar
  line !JANE_ROE Privil
  line !JOHN_DOE Normal
barricadefile Misc\Fall.Bar
  line !JOHN_DOE Nosuchclass
  line *ALL
barricadefile Misc\Stop.Bar
  line ALL
  line !JOHN_DOE Privil
)";

class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override { fx.Build(kBbs); }
  // Area numbers start at 1, and division entries are found too, which the "Div" checks rely on.
  // An unknown name records a test failure and gives 0, a number HasAccess refuses.
  std::uint16_t Area(const std::string& name) {
    for (std::uint16_t n = 1; n <= fx.bbs.areas.AreaCount(); ++n) {
      AreaInfo a;
      fx.bbs.areas.ReadArea(n, &a);
      if (a.name == name) return n;
    }
    ADD_FAILURE() << "no area " << name;
    return 0;
  }
  // The default caller is John Doe, whom the barricade lines spell JOHN_DOE.
  bool Access(const std::string& area, std::int32_t level, std::uint32_t keys = 0,
              const std::string& name = "John Doe", bool privileged = false) {
    CallerAccess c{name, "Johnny", keys, privileged};
    BbsDiagnostics diag{log, true, [this](const std::string& l) { debug_file.push_back(l); }};
    return HasAccess(level, Area(area), c, fx.bbs, diag);
  }
  test::LoadedBbs fx;
  RecordingLogSink log;
  std::vector<std::string> debug_file;
};

TEST_F(AccessTest, ClassLevelsDecideIgnoringCaseAndByAlias) {
  EXPECT_TRUE(Access("Plain", 10));
  // The bound is inclusive: 10 enters, 9 does not.
  EXPECT_FALSE(Access("Plain", 9));
  EXPECT_TRUE(Access("Lower", 10));
  EXPECT_TRUE(Access("ByAlias", 10));
  EXPECT_FALSE(Access("ByAlias", 9));
  EXPECT_FALSE(Access("NoClass", 1000));
  EXPECT_FALSE(Access("Empty", 1000));  // no class has an empty name
}

TEST_F(AccessTest, KeyTerms) {
  // Keys are bits: 1 is bit 0, 2 is bit 1, A is bit 8 and C is bit 10, so 0x101 holds 1 and A. The
  // level stays at 10, which satisfies Normal, so the key term alone decides.
  struct Case {
    const char* area;
    std::uint32_t keys;
    bool granted;
  } cases[] = {
      {"Keys1A", 0x101, true},
      {"Keys1A", 0x001, false},
      {"Keys1A", 0, false},
      {"NotC", 1u << 10, false},
      {"NotC", 0, true},
      {"OneNotTwo", 0x1, true},
      {"OneNotTwo", 0x3, false},
      {"OneNotTwo", 0x2, false},
      // A lower-case key letter is that key, as the BBS reads it.
      {"LowerKey", 0x100, true},
      {"LowerKey", 0, false},
      // Syntax the door does not understand refuses.
      {"Outside", 0xFFFFFFFF, false},
      {"LoneBang", 0x1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Access(c.area, 10, c.keys), c.granted) << c.area << " keys " << c.keys;
}

TEST_F(AccessTest, MissingKeyLogsTheArea) {
  std::uint16_t n = Area("Keys1A");
  EXPECT_FALSE(Access("Keys1A", 10, 0x001));
  // An assertion that ends the case, because back() on an empty vector is undefined.
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back(), "User doesn't have proper keys in area " + std::to_string(n));
  EXPECT_NE(std::find(debug_file.begin(), debug_file.end(), "key failure in Function access"),
            debug_file.end());
  EXPECT_NE(std::find(debug_file.begin(), debug_file.end(), "base acs :Normal/1A"), debug_file.end());
}

TEST_F(AccessTest, BarricadeGivesAClassForThatCaller) {
  // Level 10 is below Privil's 30, so only the barricade line can let him in; the lower-case name
  // matches as well.
  EXPECT_TRUE(Access("Barred", 10, 0, "john doe"));
  EXPECT_EQ(log.lines,
            std::vector<std::string>({"Matched in barricade file", "User given Privil in Barricade file."}));
  EXPECT_FALSE(Access("Barred", 10, 0, "Jane Roe"));
  // Lines are read in order: the second line decides for John Doe.
  EXPECT_FALSE(Access("Order", 10, 0, "John Doe"));
  // Her line raises her from 10 to Privil, which the area asks for.
  EXPECT_TRUE(Access("Order", 10, 0, "Jane Roe"));
  // A class that does not exist does not decide; *ALL then keeps his level.
  EXPECT_FALSE(Access("Fallthrough", 10));
  // Here his own level of 30 meets Privil, without any class from the file.
  EXPECT_TRUE(Access("Fallthrough", 30));
  // "ALL" alone is not the ALL form: reading stops there.
  log.lines.clear();
  // The Privil line for JOHN_DOE comes after "ALL" and would have let him in had it been read.
  EXPECT_FALSE(Access("Stop", 10));
  EXPECT_EQ(log.lines.front(), "Sorry can't handle this type of barricade.");
}

TEST_F(AccessTest, LongAndBinaryBarricadeLines) {
  // A line is read as its first 35 characters: the long one has no class and gives nothing.
  EXPECT_TRUE(Access("Long", 10));
  // The first line starts with 0x00 0xFF and fits no barricade form. The line after CR LF would
  // give John Doe Privil, so the refusal shows that reading stopped before it.
  Bytes binary = {0x00, 0xFF, '!', 'J', 0x1A, '\r', '\n', '!', 'J', 'O', 'H', 'N',
                  '_',  'D',  'O', 'E', ' ',  'P',  'r',  'i', 'v', 'i', 'l'};
  ASSERT_TRUE(WriteWholeFile(fx.bbs.paths.ToHost("Misc\\Binary.Bar"), binary).ok());
  log.lines.clear();
  EXPECT_FALSE(Access("Binary", 10));
  EXPECT_EQ(log.lines, std::vector<std::string>{"Sorry can't handle this type of barricade."});
}

TEST_F(AccessTest, MissingBarricadeFileRefuses) {
  // Level 1000 is far above Normal, so the refusal can only come from the missing file.
  EXPECT_FALSE(Access("Missing", 1000));
  EXPECT_EQ(log.lines, std::vector<std::string>({"Barricade file is missing!"}));
}

TEST_F(AccessTest, PrivilegedCallerGetsEverythingWithoutLoading) {
  // Loading Plain first gives current() a known value, which would change if a privileged check
  // loaded the area it was asked about.
  fx.bbs.areas.LoadArea(Area("Plain"));
  EXPECT_TRUE(Access("NoClass", 0, 0, "x", true));
  EXPECT_TRUE(Access("Div", 0, 0, "x", true));
  EXPECT_EQ(fx.bbs.areas.current().name, "Plain");
  EXPECT_TRUE(IsPrivilegedCaller(100, 100));
  EXPECT_FALSE(IsPrivilegedCaller(99, 100));
}

TEST_F(AccessTest, DivisionEntriesAreRefused) {
  EXPECT_FALSE(Access("Div", 1000));
  // Area number 0 is refused as well, even at level 1000.
  EXPECT_FALSE(HasAccess(1000, 0, CallerAccess{}, fx.bbs, BbsDiagnostics{log, true, {}}));
}

// An empty term asks for nothing. X is bit 31, the highest, and matches in either case. "9" fails
// with every bit set, so the result is bad syntax and not a missing key.
TEST(CheckKeysTest, Terms) {
  EXPECT_EQ(CheckKeys("", 0), KeyCheck::kGranted);
  EXPECT_EQ(CheckKeys("X", 1u << 31), KeyCheck::kGranted);
  EXPECT_EQ(CheckKeys("!x", 1u << 31), KeyCheck::kMissingKey);
  EXPECT_EQ(CheckKeys("9", ~0u), KeyCheck::kBadSyntax);
  EXPECT_EQ(CheckKeys("!", 0), KeyCheck::kBadSyntax);
}

}  // namespace
}  // namespace plim
