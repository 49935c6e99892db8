// Choosing bases and resetting last-read pointers: paging, typed lists, access, the reset
// answers on a real Squish base.
#include "session/base_choice.h"

#include <gtest/gtest.h>

#include "session/session_rig.h"

namespace plim {
namespace {

using test::AreasDescription;
using test::SessionRig;

// Area numbers shown on the area page now on screen.
std::vector<int> ListedAreas(SessionRig& rig) {
  std::vector<int> areas;
  for (int y = 4; y <= 22; ++y) {
    const std::string row = rig.console.RowText(y);
    // A row counts when its fourth character is a digit and it holds AREA in capitals, so other
    // text on these rows is skipped. The length test comes first because the index and substr need
    // a row that long; the digit test keeps stoi from throwing.
    if (row.size() > 8 && row[3] >= '0' && row[3] <= '9' && row.find("AREA") != std::string::npos)
      areas.push_back(std::stoi(row.substr(3, 4)));
  }
  return areas;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// The expected values fit one rule: 15 further while that is not past the last number, otherwise
// the last number less 16, but at least 1. From 31 of 40, 46 is too far, so the page starts at 24;
// 24 then leads to 39 and 39 back to 24, so the pages alternate without returning to 1.
TEST(BaseChoice, PagingRule) {
  EXPECT_EQ(NextAreaPage(1, 40), 16);
  EXPECT_EQ(NextAreaPage(16, 40), 31);
  EXPECT_EQ(NextAreaPage(31, 40), 24);
  EXPECT_EQ(NextAreaPage(24, 40), 39);
  EXPECT_EQ(NextAreaPage(39, 40), 24);
  EXPECT_EQ(NextAreaPage(1, 10), 1);
  EXPECT_EQ(NextAreaPage(1, 15), 1);
  EXPECT_EQ(NextAreaPage(1, 16), 16);
  EXPECT_EQ(NextAreaPage(16, 16), 1);
  EXPECT_EQ(NextAreaPage(1, 17), 16);
}

TEST(BaseChoice, ChooseBasesPagesThroughFortyAreas) {
  SessionRig rig;
  rig.Build(AreasDescription(40));
  rig.Load();
  const std::vector<std::vector<int>> pages = {Range(1, 15),  Range(16, 30), Range(31, 40),
                                               Range(24, 38), Range(39, 40), Range(24, 38)};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Each key reads one page further; Q ends with the page of that moment on screen.
    SessionRig::Reset(rig);
    std::string keys(i, 'C');
    rig.keyboard.Type(keys + "Q");
    ChooseBases(*rig.session);
    EXPECT_EQ(ListedAreas(rig), pages[i]) << "page " << i;
  }
}

TEST(BaseChoice, TypedListsToggleAreas) {
  SessionRig rig;
  rig.Build(AreasDescription(14, "area Staff\n  access Sysop\n  desc Area Staff\n  nobase\n"));
  rig.Load();
  UserSettings& c = rig.session->caller_settings;
  c.SetTagged(7, true);
  // The digit that opens the entry belongs to the list: the keys make the lists 12,5,7 and
  // 3x,,99,0,4. In the second, the bad number, the empty item, 99 and 0 are passed over without
  // ending the list, so 4 is still tagged.
  rig.keyboard.Type(
      "1"
      "2,5,7\r"
      "3"
      "x,,99,0,4\r"
      "Q");
  ChooseBases(*rig.session);
  EXPECT_TRUE(c.IsTagged(12));
  EXPECT_TRUE(c.IsTagged(5));
  EXPECT_FALSE(c.IsTagged(7));  // was tagged: untagged
  EXPECT_FALSE(c.IsTagged(3));  // "3x" is not a number
  EXPECT_TRUE(c.IsTagged(4));
  EXPECT_FALSE(c.IsTagged(1));
  // Area 15 may not be used: typing it never tags it, but a tag it has is taken away.
  ToggleAreaList(*rig.session, "15");
  EXPECT_FALSE(c.IsTagged(15));
  // Set directly in the settings, as a typed list would not tag this area.
  c.SetTagged(15, true);
  ToggleAreaList(*rig.session, "15");
  EXPECT_FALSE(c.IsTagged(15));
}

TEST(BaseChoice, SelectAndDeselectAll) {
  SessionRig rig;
  rig.Build(AreasDescription(5, "area Staff\n  access Sysop\n  desc Area Staff\n  nobase\n"));
  rig.Load();
  UserSettings& c = rig.session->caller_settings;
  rig.keyboard.Type("sQ");
  ChooseBases(*rig.session);
  for (int n = 1; n <= 5; ++n) EXPECT_TRUE(c.IsTagged(n)) << n;
  // Area 6 is Staff, which needs Sysop access: selecting all passes over it, and the page does not
  // list it.
  EXPECT_FALSE(c.IsTagged(6));
  EXPECT_EQ(ListedAreas(rig), Range(1, 5));
  EXPECT_NE(rig.console.RowText(4).find("\xFB"), std::string::npos);
  rig.keyboard.Type("DQ");
  ChooseBases(*rig.session);
  for (int n = 1; n <= 6; ++n) EXPECT_FALSE(c.IsTagged(n)) << n;
}

TEST(BaseChoice, PagesCountOnlyGrantedAreasSoTheyOverlap) {
  std::string d = "sysop Sam Sysop\npacket T\nclass Normal 10\nclass Sysop 100\n";
  for (int n = 1; n <= 24; ++n) {
    d += "area A" + std::to_string(n) + "\n  access " + (n % 3 == 0 ? "Sysop" : "Normal") + "\n  desc Area " +
         std::to_string(n) + "\n  nobase\n";
    // The division takes two numbers of its own, so A5 becomes number 7.
    if (n == 4) d += "division begin Sub\ndivision end\n";
  }
  SessionRig rig;
  rig.Build(d);
  rig.Load();
  ShowAreaPage(*rig.session, "Choosing Message Bases", 1);
  const std::vector<int> listed = ListedAreas(rig);
  // Every third area is refused, so the fifteenth granted one is A22, number 24 after the two
  // division numbers. By the paging rule the next page starts at 1 + 15 = 16, inside this page.
  // The size is asserted because front and back need a filled vector.
  ASSERT_EQ(listed.size(), 15u);
  EXPECT_EQ(listed.front(), 1);
  EXPECT_EQ(listed.back(), 24);  // 26 numbers (2 divisions) hold 17 granted areas
}

// Leading digits are read up to the first other character, at most five of them, and no digits
// give 0. A typed tag list is stricter: there 3x is refused as a whole.
TEST(BaseChoice, ResetAreaNumbers) {
  EXPECT_EQ(ResetAreaNumber("72a"), 72);
  EXPECT_EQ(ResetAreaNumber("7"), 7);
  EXPECT_EQ(ResetAreaNumber("7xx"), 7);
  EXPECT_EQ(ResetAreaNumber("1234567"), 12345);
  EXPECT_EQ(ResetAreaNumber(""), 0);
}

struct ResetRig : SessionRig {
  void Make() {
    Build(
        "sysop Sam Sysop\npacket T\nclass Normal 10\n"
        "area Talk\n  access Normal\n  desc Talk\n  messages 40 public\n"
        "area Quiet\n  access Normal\n  desc Quiet\n");
    Load();
  }
  // Reads the pointer of the area now open, so open the wanted area first.
  std::uint32_t LastRead() { return session->area().GetCallerLastRead(); }
};

TEST(BaseChoice, ResetOneAreaAnswers) {
  // The pointer starts at 3, so 3 afterwards means it was left alone. Enter takes the highest
  // message, 40; 41 is past the end and 0 is no message, so both change nothing. A Q after a digit
  // still quits.
  const struct {
    const char* answer;
    std::uint32_t last_read;
    bool quit;
  } cases[] = {{"25\r", 25, false}, {"41\r", 3, false}, {"\r", 40, false}, {"1Q\r", 3, true},
               {"q\r", 3, true},    {"x\r", 3, false},  {"0\r", 3, false}};
  for (const auto& c : cases) {
    ResetRig rig;
    rig.Make();
    rig.session->area().OpenArea(1);
    rig.session->area().SetCallerLastRead(3, true);
    rig.keyboard.Type(c.answer);
    EXPECT_EQ(ResetOneArea(*rig.session), c.quit) << c.answer;
    EXPECT_EQ(rig.LastRead(), c.last_read) << c.answer;
    EXPECT_NE(rig.Screen().find("40 messages on Talk"), std::string::npos);
  }
}

TEST(BaseChoice, ResetWithSetLastReadOffChangesNothing) {
  ResetRig rig;
  rig.Make();
  // Enter would otherwise move the pointer to 40, so the 0 below comes from this switch.
  rig.session->config.set_last_read = false;
  rig.session->area().OpenArea(1);
  rig.keyboard.Type("\r");
  ResetOneArea(*rig.session);
  EXPECT_EQ(rig.LastRead(), 0u);
}

TEST(BaseChoice, ResetMessagesByNumberTagsTheArea) {
  ResetRig rig;
  rig.Make();
  rig.keyboard.Type(
      "1"
      "\r"
      "\r"
      "Q");  // area 1, then Enter: highest; Enter pages; Q
  ResetMessages(*rig.session);
  EXPECT_TRUE(rig.session->caller_settings.IsTagged(1));
  rig.session->area().OpenArea(1);
  EXPECT_EQ(rig.LastRead(), 40u);
}

TEST(BaseChoice, ResetMessagesDefaultBasesStopsAtQuit) {
  ResetRig rig;
  rig.Make();
  rig.session->caller_settings.SetTagged(1, true);
  rig.session->caller_settings.SetTagged(2, true);
  rig.keyboard.Type(
      "D"
      "Q\r");  // the first tagged area quits: the second is never asked
  ResetMessages(*rig.session);
  // Opening area 2 would have changed this number.
  EXPECT_EQ(rig.session->area().current_area_number(), 1);
}

}  // namespace
}  // namespace plim
