// Macro expansion: justification, widths, unknown tokens and the value table.
#include "session/macros.h"

#include <gtest/gtest.h>

namespace plim {
namespace {

struct MacroFixture : ::testing::Test {
  MacroFixture() {
    user.user_name = "Joe User";
    user.first_name = "Joe";
    user.last_name = "User";
    user.node = 3;
    user.baud = 38400;
    user.minutes_to_event = -5;
    user.seconds_left = 3599;
    user.com_port = 2;
    user.security_level = 100;
    user.record_number = 77;
    node.sysop_first_name = "Sam";
    node.sysop_last_name = "Sysop";
    node.bbs_name = "Muffin BBS";
    node.port_base = "02F8";
    node.irq = 3;
    node.sysop_level = 500;
    values.time_text = " 9:05pm";
    values.date_text = "12/22/26";
    values.program_name = "Plim";
    values.user = &user;
    values.node = &node;
  }
  std::string Expand(const std::string& s) { return ExpandMacros(s, values); }
  DoorUser user;
  NodeControl node;
  MacroValues values;
};

TEST_F(MacroFixture, JustificationAndWidths) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"{USER}", "Joe User"},
      {"{USER______}", "Joe User    "},  // width 12, left
      {"{____USER}", "  Joe User"},      // width 10, right
      {"{USER_}", "Joe Use"},            // width 7, cut
      {"{__USER}", "Joe User"},          // right never cuts
      {"{U_SER}", "Joe Use"},            // underscores anywhere after the first letter
      {"[{NODE___}]", "[3        ]"},    // width 9
      {"{__FOO}", "  {FOO}"},            // unknown token, justified
      {"{FOO}", "{FOO}"},
      {"{FOO_____}", "{FOO}     "},    // width 10
      {"a}b", "a}b"},                  // a lone closing brace is text
      {"left {USER", "left {USER"},    // the text ends inside a token
      {"left {US__ER", "left {USER"},  // what was collected, underscores left out
      {"{user}", "{user}"},            // names are upper case
      {"{}", "{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.in), c.out) << c.in;
}

TEST_F(MacroFixture, EveryMacroHasItsValue) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"{TIME}", " 9:05pm"},    {"{DATE}", "12/22/26"},
      {"{NODE}", "3"},          {"{BAUD}", "38400"},
      {"{EVENT}", "-5"},        {"{MINS}", "59"},
      {"{PORT}", "2"},          {"{SEC}", "100"},
      {"{BBS}", "Muffin BBS"},  {"{USER#}", "77"},
      {"{SYSOP}", "Sam Sysop"}, {"{UFIRST}", "Joe"},
      {"{ULAST}", "User"},      {"{SFIRST}", "Sam"},
      {"{SLAST}", "Sysop"},     {"{PROG}", "Plim"},
      {"{ADDR}", "02F8"},       {"{IRQ}", "3"},
      {"{SYSSEC}", "500"},      {"{INSERT1}", ""},
      {"{INSERT5}", ""},        {"{INSERT6}", "{INSERT6}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.in), c.out) << c.in;
}

TEST_F(MacroFixture, LongNameCutByLeftField) {
  user.user_name = std::string(40, 'N');
  EXPECT_EQ(Expand("{USER_}"), std::string(7, 'N'));
  user.user_name = std::string(60, 'N');
  EXPECT_EQ(Expand("{USER}"), std::string(40, 'N'));  // the name field holds 40
}

TEST_F(MacroFixture, SeveralTokensInOneLine) {
  EXPECT_EQ(Expand("Hi {UFIRST}, {MINS} min on node {NODE}."), "Hi Joe, 59 min on node 3.");
}

}  // namespace
}  // namespace plim
