/*
 * Checks the lookups keyed by a one-character protocol letter, the mapping from saved numeric
 * codes to those letters, and the limits of the send list. The list tests hand Add their own
 * predicate, whose false answer refuses the name, in place of a look at the disk. The limit
 * follows the letter passed with the name: one file for X and 1, fifteen for Y, G, Z and L.
 */
#include "transfer/protocol.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/host_files.h"
#include "transfer/send_list.h"

namespace plim {
namespace {

TEST(ProtocolTest, NamesSwitchesAndLogLines) {
  struct Case {
    char letter;
    const char* name;
    const char* sw;
    bool single;
  } cases[] = {
      {'X', "Xmodem", "/X ", true},   {'1', "Xmodem-1k", "/K ", true}, {'Y', "Ymodem", "/Y ", false},
      {'G', "YmodemG", "/G ", false}, {'Z', "Zmodem", "/Z ", false},   {'L', "Local", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(IsProtocolLetter(c.letter));
    EXPECT_EQ(ProtocolName(c.letter), c.name);
    EXPECT_EQ(ProtocolDriverSwitch(c.letter), c.sw);
    EXPECT_EQ(IsSingleFileProtocol(c.letter), c.single);
    EXPECT_EQ(ProtocolSelectedLogLine(c.letter), std::string(c.name) + " protocol selected");
  }
  EXPECT_FALSE(IsProtocolLetter('Q'));
}

TEST(ProtocolTest, SavedCodes) {
  EXPECT_EQ(ProtocolForSavedCode(0), 'Z');
  EXPECT_EQ(ProtocolForSavedCode(1), 'X');
  EXPECT_EQ(ProtocolForSavedCode(2), 'Y');
  EXPECT_EQ(ProtocolForSavedCode(3), std::nullopt);
  EXPECT_EQ(ProtocolForSavedCode(-1), std::nullopt);
}

bool Always(std::string_view) {
  return true;
}

TEST(SendListTest, XmodemTakesOneFile) {
  for (char p : {'X', '1'}) {
    SendList list;
    EXPECT_TRUE(list.Add("A.QWK", p, Always));
    EXPECT_FALSE(list.Add("B.QWK", p, Always));
    // ASSERT rather than EXPECT, because names()[0] below would read past the end of an empty
    // list.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.names()[0], "A.QWK");
  }
}

TEST(SendListTest, BatchTakesFifteenFiles) {
  for (char p : {'Y', 'G', 'Z', 'L'}) {
    SendList list;
    // The loop includes 15, so F15 is the last name taken and F16 the first refused; << i tells
    // which step failed.
    for (int i = 1; i <= 15; ++i) EXPECT_TRUE(list.Add("F" + std::to_string(i), p, Always)) << i;
    EXPECT_FALSE(list.Add("F16", p, Always));
    EXPECT_EQ(list.count(), 15);
    EXPECT_EQ(list.names().back(), "F15");
  }
}

TEST(SendListTest, MissingFileIsRefused) {
  SendList list;
  EXPECT_FALSE(list.Add("NOPE", 'Z', [](std::string_view) { return false; }));
  EXPECT_TRUE(list.empty());
}

TEST(SendListTest, BatchListTextIsOneNameALineWithCrLf) {
  EXPECT_EQ(BatchListText({"A.QWK", "B.QWK"}), "A.QWK\r\nB.QWK\r\n");
  EXPECT_EQ(BatchListText({}), "");
}

}  // namespace
}  // namespace plim
