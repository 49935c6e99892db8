// The rig's reading of MultiMail 0.52, on screens and files as the real program drew and
// wrote them (copied from tmux captures), so a misread column or header shows here and not
// as a puzzling difference in the reader checks.
#include "reader/multimail_screens.h"

#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace plim::test {
namespace {

// A BlueWave area list (three counts, the reader's own areas, an area without mail).
const char kBlueWaveAreaList[] =
    "lquMultiMail/Linux v0.52tqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqk\n"
    "x                                                                              x\n"
    "x lquMUFFIN.FR0 | All Areastqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqk x\n"
    "x x  Area#  Description                               Total   Unread   Pers  x x\n"
    "x x* REPLY  Letters written by you                        .       .       .  x x\n"
    "x x*  PERS  Letters addressed to you                      4       4       4  x x\n"
    "x x*     1  Local chatter                                 6       6       1  x x\n"
    "x x*    10  Private letters only                          1       1       1  x x\n"
    "x x     12  Sysop only                                    .       .       .  x x\n"
    "x x                                                                          x x\n"
    "x xqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqx x\n"
    "x x Name: Muffin Demo BBS                                                    x x\n";

// A QWK area list (two counts, the scroll bar in the last column).
const char kQwkAreaList[] =
    "x x  Area#  Description                                       Total   Unread x x\n"
    "x x*  PERS  Letters addressed to you                              4       4  ` x\n"
    "x x*     3  MUFFIN_TECHNICAL_TALK_ONE                             1       1  a x\n"
    "x x      9  Private                                               .       .  a x\n"
    "x xqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqx x\n";

// The two captures have "Total" at different columns, so both parse only when the columns are
// taken from each heading.
TEST(MultiMailScreensTest, AreaListsOfBothFormats) {
  const std::vector<AreaListRow> bw = ParseAreaList(kBlueWaveAreaList);
  // The blank frame row after area 12 has no label and ends the list, so the BBS name below it
  // never becomes a row.
  ASSERT_EQ(bw.size(), 5u);
  EXPECT_EQ(bw[0].number, "REPLY");
  EXPECT_EQ(bw[1].number, "PERS");
  EXPECT_EQ(bw[1].total, 4);
  EXPECT_EQ(bw[2].number, "1");
  EXPECT_EQ(bw[2].description, "Local chatter");
  EXPECT_EQ(bw[2].total, 6);
  EXPECT_TRUE(bw[2].subscribed);
  // Rows count from the top of the whole screen: title, border, list frame, heading, REPLY and
  // PERS are 0 to 5, so area 1 is 6.
  EXPECT_EQ(bw[2].row, 6);
  EXPECT_EQ(bw[3].number, "10");
  EXPECT_EQ(bw[4].number, "12");
  // The "." under Total counts as 0, and the blank flag column means not subscribed.
  EXPECT_EQ(bw[4].total, 0);
  EXPECT_FALSE(bw[4].subscribed);

  const std::vector<AreaListRow> qwk = ParseAreaList(kQwkAreaList);
  // PERS, 3 and 9 are rows; the frame line under them reads as lower-case q's, which is no area
  // label, and stops the parse.
  ASSERT_EQ(qwk.size(), 3u);
  EXPECT_EQ(qwk[1].number, "3");
  EXPECT_EQ(qwk[1].description, "MUFFIN_TECHNICAL_TALK_ONE");
  EXPECT_EQ(qwk[1].total, 1);
  EXPECT_EQ(qwk[2].description, "Private");
  EXPECT_TRUE(ParseAreaList("no list on this screen\n").empty());
}

// The letter window with a reply's header form and the question that follows it.
const char kLetterWithForm[] =
    " MultiMail/Linux v0.52\n"
    "  Msg#: 1 (1 of 4)                             Date: 12-25-26 10:52\n"
    "  From: Ann Echo                               Line:        1/6         100%\n"
    "    To: Jim Caller                             Stat: Pvt Read Repl Mark Save\n"
    "  Subj: About SEEN-BY lines\n"
    "\n"
    "                            lqqqqqqqqqqqqqqqqqqqqqqk\n"
    "  lqqqqqqqqqqqqqqqqqqqqqqqqqx                      xqqqqqqqqqqqqqqqqqqqqqqqqqk\n"
    "  x From: Jim Caller        x Make letter private? x                         x\n"
    "  x   To: Ann Echo          x                      x                         x\n"
    "  x Addr: 1:234/56          x                      x                         x\n"
    "  x Subj: Re: About SEEN-BY x    [No]       Yes    x                         x\n";

TEST(MultiMailScreensTest, LetterWindowAndHeaderForm) {
  EXPECT_EQ(ParseLetterPosition(kLetterWithForm), std::make_pair(1, 4));
  // Message number 12 and position 3 differ here, so taking the wrong number would show; the
  // screen above has 1 for both.
  EXPECT_EQ(ParseLetterPosition("  Msg#: 12 (3 of 10)   Date:\n"), std::make_pair(3, 10));
  EXPECT_FALSE(ParseLetterPosition(kQwkAreaList));
  // The form's fields, not the letter's own header above it.
  EXPECT_EQ(HeaderFieldRow(kLetterWithForm, "To"), 9);
  EXPECT_EQ(HeaderFieldRow(kLetterWithForm, "Addr"), 10);
  // The window's own Subj stands at row 4; the match needs the frame's x before the field and so
  // finds row 11.
  EXPECT_EQ(HeaderFieldRow(kLetterWithForm, "Subj"), 11);
  EXPECT_EQ(HeaderFieldRow(" MultiMail/Linux v0.52\n  Subj: About SEEN-BY lines\n", "Subj"), -1);
}

// The sample uses terminal attribute codes: 7 turns reverse video on, 0 clears all attributes, and
// "0;7" does both in one sequence. The title line's reset comes after its newline, so it stands at
// the start of the "Stat:" row.
TEST(MultiMailScreensTest, ReverseVideoMarksTheSetFlags) {
  // "Stat:" of a private letter read: Pvt and Read highlighted, Save too.
  const std::vector<ScreenRow> rows = ParseAttributedScreen(
      "\x1b[7m MultiMail/Linux v0.52\n\x1b[0m\x1b[39m\x1b[49m    To: Jim Caller   Stat: \x1b[7mPvt Read "
      "\x1b[0m\x1b[39m\x1b[49mRepl Mark \x1b[7mSave  \x1b[0m\x1b[39m\x1b[49m\n"
      "\x1b[0;7m\x1b[38;5;12m*     2  MUFFIN\x1b[0;1m\x1b[39m\x1b[49m` x\n");
  ASSERT_EQ(rows.size(), 3u);
  const ScreenRow& stat = rows[1];
  // An offset found in text is used to index reverse, so the two must match character for
  // character, with escape sequences counted in neither.
  ASSERT_EQ(stat.text.size(), stat.reverse.size());
  // Looks at the word's first character only; a missing word gives npos, which at() rejects.
  auto reversed = [&](const std::string& word) { return stat.reverse.at(stat.text.find(word)); };
  EXPECT_TRUE(reversed("Pvt"));
  EXPECT_TRUE(reversed("Read"));
  EXPECT_FALSE(reversed("Repl"));
  EXPECT_FALSE(reversed("Mark"));
  EXPECT_TRUE(reversed("Save"));
  // The colour code 38;5;12 after "0;7" must leave reverse video on.
  EXPECT_TRUE(rows[2].reverse.at(rows[2].text.find("MUFFIN")));
  // "0;1" clears reverse and sets bold, so the closing x is plain.
  EXPECT_FALSE(rows[2].reverse.back());
}

TEST(MultiMailScreensTest, SavedLetters) {
  const std::string rule(72, '='), line(72, '-');
  // The literal breaks after \xa4 because a hex escape takes in every hex digit that follows, and
  // the "e" of "ez" is one. The second letter has no Date line and no text.
  const std::string saved = rule +
                            "\n System: Muffin Test BBS\n   Area: Local chatter\n   Date: 12-25-26 10:33\n"
                            "   From: Jos\x82 N\xa3\xa4"
                            "ez\n     To: All\n   Subj: Re: one: two\n" +
                            line + "\nCaf\x82.\n\n\xc9\xcd\xbb\n\n" + rule +
                            "\n System: Muffin Test BBS\n   Area: Local chatter\n   From: Ann\n     To: Bob\n"
                            "   Subj: Empty\n" +
                            line + "\n\n";
  const SavedLetters got = ParseSavedLetters(saved);
  EXPECT_EQ(got.problem, "");
  EXPECT_EQ(got.system, "Muffin Test BBS");
  ASSERT_EQ(got.letters.size(), 2u);
  EXPECT_EQ(got.letters[0].area, "Local chatter");
  EXPECT_EQ(got.letters[0].from,
            "Jos\x82 N\xa3\xa4"
            "ez");
  EXPECT_EQ(got.letters[0].to, "All");
  EXPECT_EQ(got.letters[0].subject, "Re: one: two");
  // The blank line between two text lines stays; the one before the next rule is dropped.
  EXPECT_EQ(got.letters[0].lines, (std::vector<std::string>{"Caf\x82.", "", "\xc9\xcd\xbb"}));
  EXPECT_TRUE(got.letters[1].lines.empty());

  EXPECT_NE(ParseSavedLetters("not a saved letter\n").problem, "");
  // The header runs to the end of the input without a '-' rule.
  EXPECT_NE(ParseSavedLetters(rule + "\n System: X\n   From: A\n").problem, "");
}

}  // namespace
}  // namespace plim::test
