// The fixture description parser: what each statement gives, and errors by line.
#include "fixture/fixture_description.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

// Parses short description texts and compares the resulting structure, or the error message with
// its line number, to what is expected. One test goes further and runs the built plim-fixture and
// plim-check programs through the shell, the second on the output of the first. The last test
// reads the help text itself and ties each statement word in it to a sample that must parse, so
// help and parser cannot drift apart unnoticed.
TEST(FixtureDescriptionTest, StatementsFillTheDescription) {
  auto d = ParseFixtureDescription(
      "# comment\nlayout linux\nclass Normal 10 Norm\narea A\n  access Normal/1a\n  attr echo 0x40\n"
      "  override 0x1A5 Privil\n  messages 2 private\n  message net F|T|S|one\\ntwo|1:2/3.4\n"
      "division begin D\nlastuser 10\n  keys 1X\n  level 7\nbarricadefile Misc\\A.Bar\n  line !A B\n");
  ASSERT_TRUE(d.ok()) << d.status().ToString();
  EXPECT_EQ(d->layout, BbsLayout::kLinux);
  ASSERT_EQ(d->areas.size(), 2u);
  const FixtureArea& a = d->areas[0];
  EXPECT_EQ(a.info.access, "Normal/1a");
  // The words of an attr line are combined with OR, and names and numbers may be mixed: "echo
  // 0x40" gives both bits.
  EXPECT_EQ(a.info.attributes, areaattr::kEcho | areaattr::kAnonymous);
  ASSERT_EQ(a.info.overrides.size(), 1u);
  EXPECT_EQ(a.info.overrides[0].option, 0x1A5u);
  ASSERT_EQ(a.messages.size(), 3u);
  // The doubled backslash puts the two characters \n into the description, and the parser turns
  // them into a carriage return. Index 2 is the net message, because "messages 2 private" filled 0
  // and 1.
  EXPECT_EQ(a.messages[2].text, "one\rtwo");
  EXPECT_EQ(a.messages[2].dest, (NetAddress{1, 2, 3, 4}));
  EXPECT_TRUE(d->areas[1].info.IsDivisionBegin());
  ASSERT_EQ(d->last_users.size(), 1u);
  EXPECT_EQ(d->last_users[0].node, 10);
  // The key text 1X sets the lowest and the highest of the 32 bits.
  EXPECT_EQ(d->last_users[0].record.keys, 1u | (1u << 31));
  EXPECT_EQ(d->barricades[0].lines, std::vector<std::string>{"!A B"});
}

TEST(FixtureDescriptionTest, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"layout vms", "line 1: layout is dos or linux"},
      {"\nclass Normal", "line 2: class NAME LEVEL [ALIAS]"},
      {"area A\n  attr shiny", "line 2: unknown attribute shiny"},
      {"lastuser 1\n  keys 9", "line 2: keys are letters"},
      {"access Normal", "line 1: unknown statement"},
      {"area A\n  message odd a|b|c|d", "line 2: message KIND"},
  };
  for (const Case& c : cases) {
    auto d = ParseFixtureDescription(c.text);
    ASSERT_FALSE(d.ok()) << c.text;
    EXPECT_NE(d.status().message().find(c.want), std::string::npos) << d.status().message();
  }
}

// The check tool over a fixture: it exits 0 on a readable BBS and non-zero when a file
// the door needs is missing.
TEST(CheckToolTest, ExitCodeFollowsTheFiles) {
  const std::string tools = std::string(PLIM_BUILD_DIR);
  if (!IsRegularFile(tools + "/plim-check") || !IsRegularFile(tools + "/plim-fixture"))
    GTEST_SKIP() << "tools not built";
  test::TempDir dir;
  dir.Write("bbs.txt", "layout linux\nclass Normal 10\narea A\n  access Normal\n  messages 2 public\n");
  const std::string out = dir.Sub("bbs");
  ASSERT_EQ(std::system((tools + "/plim-fixture " + dir.Sub("bbs.txt") + " " + out + " >/dev/null").c_str()),
            0);
  const std::string check =
      tools + "/plim-check --ini " + out + "/fixture.ini --level 10 > " + dir.Sub("report.txt");
  ASSERT_EQ(std::system(check.c_str()), 0);
  // The report has to be read now, because the second run of the same command writes over it.
  std::string report = dir.Read("report.txt");
  EXPECT_NE(report.find("Layout            : Linux"), std::string::npos) << report;
  EXPECT_NE(report.find("granted  base opens with 2 messages"), std::string::npos) << report;
  ASSERT_TRUE(RemoveFile(out + "/Access.dat").ok());
  // The same command gave 0 before, so a non-zero result now comes from the removed class file and
  // not from a command that cannot run.
  EXPECT_NE(std::system(check.c_str()), 0);
}

}  // namespace
}  // namespace plim

namespace plim {
namespace {

// plim-fixture --help documents only statements the parser takes: each statement word the
// help names at the start of a line parses in a small description of its own.
TEST(FixtureDescriptionTest, HelpDocumentsOnlyStatementsItAccepts) {
  const std::map<std::string, std::string> samples = {
      {"layout", "layout linux"},
      {"form", "form prm"},
      {"sysop", "sysop Sam Sysop"},
      {"sysdir", "sysdir C:\\MAX\\"},
      {"classfile", "classfile Access"},
      {"areafile", "areafile Marea"},
      {"echotoss", "echotoss EchoToss.Log"},
      {"class", "class Normal 10"},
      {"lastuser", "lastuser 1\n  name Jim"},
      {"area", "area Local\n  access Normal"},
      {"division", "division begin Div\ndivision end"},
      {"barricadefile", "barricadefile C:\\MAX\\B.TXT\n  line x"},
  };
  std::istringstream help(FixtureFormatHelp());
  int statements = 0;
  for (std::string line; std::getline(help, line);) {
    // A statement line has exactly two spaces and then a lower-case letter. A deeper indent has a
    // space at position 2 and is passed over.
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 ||
        !std::islower(static_cast<unsigned char>(line[2])))
      continue;
    // The word runs from position 2 to the next space: for "layout" that space is at 8, and 8 - 2
    // = 6 characters. Without a space the length is huge and substr stops at the end of the line.
    const std::string word = line.substr(2, line.find(' ', 2) - 2);
    SCOPED_TRACE(line);
    auto sample = samples.find(word);
    ASSERT_NE(sample, samples.end()) << "the help names a statement without a sample here: " << word;
    EXPECT_TRUE(ParseFixtureDescription(sample->second + "\n").ok()) << sample->second;
    ++statements;
  }
  // Without this floor the test would pass with nothing checked if no help line matched the
  // pattern above.
  EXPECT_GE(statements, 10);
  EXPECT_FALSE(ParseFixtureDescription("attach C:\\MAX\\ATTACH\\\n").ok());
}

}  // namespace
}  // namespace plim
