// The QWKE files: TOREADER.EXT and the long header lines byte for byte as MultiMail 0.52
// reads them, the long header lines of replies and TODOOR.EXT as MultiMail writes them,
// and both readers safe on anything a caller can upload.
#include <gtest/gtest.h>

#include <string>

#include "packets/qwke_area_files.h"
#include "packets/qwke_long_headers.h"

namespace plim {
namespace {

// Checks two builders against exact strings, QwkeToReaderText and QwkeLongHeaderLines, and two
// parsers against tables of input and wanted result, TakeQwkeReplyHeaders and ParseQwkeToDoor. All
// four work on values in memory, so the tests share nothing but the sample strings and may run in
// any order. Builders are tried with values that could break a line in two, parsers with very
// long, repeated and binary input.
TEST(QwkeToReaderTest, AliasAndOneLinePerConferenceWithItsFlags) {
  std::vector<QwkeArea> areas(10);
  areas[0] = {1, QwkeScan::kAll, false, QwkePrivacy::kBoth, false, true, QwkeGateway::kNone};
  areas[1] = {2, QwkeScan::kAll, false, QwkePrivacy::kBoth, true, false, QwkeGateway::kNone};
  // The scan letter comes first, in lower case: a for kAll, p for kPersonal, g for
  // kPersonalAndAll. The capital P after it is the privacy.
  areas[2] = {3, QwkeScan::kPersonal, false, QwkePrivacy::kPrivateOnly, false, false, QwkeGateway::kNone};
  areas[3] = {4, QwkeScan::kPersonalAndAll, true, QwkePrivacy::kPublicOnly, false, false, QwkeGateway::kNone};
  areas[4] = {5, QwkeScan::kAll, false, QwkePrivacy::kBoth, false, false, QwkeGateway::kUsenet};
  areas[5] = {6, QwkeScan::kAll, false, QwkePrivacy::kPrivateOnly, false, false, QwkeGateway::kInternet};
  // Every kind of flag except a gateway at once, which fixes their order: scan g, H, privacy P, R,
  // E.
  areas[6] = {1234, QwkeScan::kPersonalAndAll, true, QwkePrivacy::kPrivateOnly, true,
              true, QwkeGateway::kNone};
  areas[7] = {65535, QwkeScan::kAll, false, QwkePrivacy::kBoth, false, false, QwkeGateway::kNone};
  // Not subscribed: no scan letter; no flag at all: the number alone.
  areas[8] = {8, std::nullopt, false, QwkePrivacy::kBoth, true, true, QwkeGateway::kNone};
  areas[9] = {9, std::nullopt, false, QwkePrivacy::kBoth, false, false, QwkeGateway::kNone};
  EXPECT_EQ(QwkeToReaderText("Jo Alias", areas),
            "ALIAS Jo Alias\r\n"
            "AREA 1 aE\r\n"
            "AREA 2 aR\r\n"
            "AREA 3 pP\r\n"
            "AREA 4 gHO\r\n"
            "AREA 5 aU\r\n"
            "AREA 6 aPI\r\n"
            "AREA 1234 gHPRE\r\n"
            "AREA 65535 a\r\n"
            "AREA 8 RE\r\n"
            "AREA 9\r\n");
}

TEST(QwkeToReaderTest, NoAliasLineWithoutAnAliasAndNoLineInjected) {
  const std::vector<QwkeArea> one = {QwkeArea{7}};
  for (const char* alias : {"", "   ", "\r\nAREA 9 a", "\t"})
    EXPECT_EQ(QwkeToReaderText(alias, one), "AREA 7 a\r\n");
  // The alias ends at the first line end and is then trimmed, so what follows cannot become an
  // AREA line. One that starts with a line end leaves nothing.
  EXPECT_EQ(QwkeToReaderText(" Evil \r\nAREA 9 aR", one), "ALIAS Evil\r\nAREA 7 a\r\n");
  EXPECT_EQ(QwkeToReaderText("Jo", {}), "ALIAS Jo\r\n");
}

// The number in each name is the length of the string. A header field holds 25 characters, so k25
// is the longest that fits.
const std::string k34 = "Bartholomew Fitzgerald-Worthington";
const std::string k35 = "Maximilian Alexander Montgomery III";
const std::string k60 = "This subject line is exactly sixty characters long, yes yes.";
const std::string k25 = "Exactly twenty-five chars";

TEST(QwkeLongHeadersTest, OnlyTheLongValuesInTheirOrderThenAnEmptyLine) {
  ASSERT_EQ(k25.size(), 25u);
  ASSERT_EQ(k60.size(), 60u);
  EXPECT_EQ(QwkeLongHeaderLines(k34, "Someone", k60, "\xE3"), "To: " + k34 +
                                                                  "\xE3"
                                                                  "Subject: " +
                                                                  k60 + "\xE3\xE3");
  EXPECT_EQ(QwkeLongHeaderLines(k34, k35, k60, "\xE3"), "To: " + k34 +
                                                            "\xE3"
                                                            "From: " +
                                                            k35 +
                                                            "\xE3"
                                                            "Subject: " +
                                                            k60 + "\xE3\xE3");
  EXPECT_EQ(QwkeLongHeaderLines("All", k35, "Hi", "\r\n"), "From: " + k35 + "\r\n\r\n");
  // Values of exactly 25 fit, so there is no line and no closing empty line either; a 26th
  // character brings both.
  EXPECT_EQ(QwkeLongHeaderLines(k25, k25, k25, "\xE3"), "");
  EXPECT_EQ(QwkeLongHeaderLines(k25 + "x", "", "", "\xE3"), "To: " + k25 + "x\xE3\xE3");
  // A value holding the line end (CP437's pi is 0xE3) cannot end its line early.
  EXPECT_EQ(QwkeLongHeaderLines("", "", "The \xE3 day party, where\rwe all meet", "\xE3"),
            "Subject: The ? day party, where?we all meet\xE3\xE3");
}

// Header lines are taken from the top up to the first line that is not one; a key may have any
// case and one leading '@'. CR, LF, CRLF and 0xE3 each end a line. One blank line after the
// headers goes too: "To: T\r\r\rBody" leaves "\rBody". With no header before it, a blank line
// stays and ends the search.
TEST(QwkeReplyHeadersTest, WholeValuesAreTakenFromTheStartOfTheText) {
  struct Case {
    std::string text;
    // An empty value counts as none: "To:\rBody" gives nullopt, yet its line is removed from the
    // text.
    std::optional<std::string> to, from, subject;
    std::string rest;
  } cases[] = {
      // The reply MultiMail 0.52 wrote to a message with a long From and Subject.
      {"To: " + k35 +
           "\xE3"
           "Subject: Re: " +
           k60 +
           "\xE3\xE3"
           "Reply body line one.\xE3Line two.\xE3",
       k35, std::nullopt, "Re: " + k60, "Reply body line one.\xE3Line two.\xE3"},
      // And a new letter with a long From, To and Subject.
      {"From: Jo Alias With A Much Longer Name Here\xE3To: Somebody With A Really Long Name Too X\xE3"
       "Subject: A new letter whose subject is longer than twenty-five\xE3\xE3"
       "Body\xE3",
       "Somebody With A Really Long Name Too X", "Jo Alias With A Much Longer Name Here",
       "A new letter whose subject is longer than twenty-five", "Body\xE3"},
      {"subject: S\rFROM: F\rto: T\r\rBody", "T", "F", "S", "Body"},
      {"@To: T\r\n@SUBJECT: S\r\n\r\nBody\r\n", "T", std::nullopt, "S", "Body\r\n"},
      {"To: T\nHello\nSubject: S\n", "T", std::nullopt, std::nullopt, "Hello\nSubject: S\n"},
      {"Hello\r\rWorld", std::nullopt, std::nullopt, std::nullopt, "Hello\r\rWorld"},
      {"\rTo: T\r", std::nullopt, std::nullopt, std::nullopt, "\rTo: T\r"},
      {"Subject: only", std::nullopt, std::nullopt, "only", ""},
      {"To:\rBody", std::nullopt, std::nullopt, std::nullopt, "Body"},
      {"To:   Name\x01X \t \r  \rBody", "NameX", std::nullopt, std::nullopt, "Body"},
      {"To: T\r\r\rBody", "T", std::nullopt, std::nullopt, "\rBody"},
      {"To: A\rTo: B\r\rBody", "B", std::nullopt, std::nullopt, "Body"},
      {"To : T\rBody", std::nullopt, std::nullopt, std::nullopt, "To : T\rBody"},
      {"Today: sunny\r", std::nullopt, std::nullopt, std::nullopt, "Today: sunny\r"},
      {" To: T\r", std::nullopt, std::nullopt, std::nullopt, " To: T\r"},
      {"@\r", std::nullopt, std::nullopt, std::nullopt, "@\r"},
      {"@@To: T\r", std::nullopt, std::nullopt, std::nullopt, "@@To: T\r"},
      {"", std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const QwkeReplyHeaders h = TakeQwkeReplyHeaders(c.text);
    EXPECT_EQ(h.to, c.to) << c.text;
    EXPECT_EQ(h.from, c.from) << c.text;
    EXPECT_EQ(h.subject, c.subject) << c.text;
    EXPECT_EQ(h.text, c.rest) << c.text;
  }
}

TEST(QwkeReplyHeadersTest, HostileTextsAreReadSafely) {
  // The value is cut to kQwkeMaxHeaderValue, but the line is consumed to its end; otherwise the
  // remaining x's would land in the text.
  const QwkeReplyHeaders long_value = TakeQwkeReplyHeaders("Subject: " + std::string(100000, 'x') + "\rBody");
  EXPECT_EQ(long_value.subject, std::string(kQwkeMaxHeaderValue, 'x'));
  EXPECT_EQ(long_value.text, "Body");

  std::string many;
  // Repeated keys are all consumed and the last one wins, here i = 99999.
  for (int i = 0; i < 100000; ++i) many += "To: T" + std::to_string(i) + "\xE3";
  const QwkeReplyHeaders h = TakeQwkeReplyHeaders(many + "end");
  EXPECT_EQ(h.to, "T99999");
  EXPECT_EQ(h.text, "end");

  // The length is given because the literal holds zero bytes. Its first line is no known key, so
  // reading stops there and the later "To:" is left alone.
  const std::string junk("\0\xFF\x01:\r\n\xE3To:\0\x01\x02", 13);
  EXPECT_EQ(TakeQwkeReplyHeaders(junk).text, junk);
  // Control bytes are dropped from a value; three zero bytes leave it empty, hence nullopt.
  EXPECT_EQ(TakeQwkeReplyHeaders(std::string("From:\0\0\0", 8)).from, std::nullopt);
}

// D drops a conference; a, p and g add it with that scan. Case, extra blanks, leading zeros and a
// missing last line end make no difference.
TEST(QwkeToDoorTest, AddAndDropCommandsAsReadersWriteThem) {
  using C = QwkeAreaCommand;
  const QwkeAreaChange add = QwkeAreaChange::kAdd, drop = QwkeAreaChange::kDrop;
  struct Case {
    std::string file;
    // A drop names no scan, so its entry is expected with kAll.
    std::vector<C> want;
  } cases[] = {
      // What MultiMail 0.52 wrote after one area was dropped and one subscribed.
      {"AREA 3 D\r\nAREA 6 a\r\n", {C{3, drop, QwkeScan::kAll}, C{6, add, QwkeScan::kAll}}},
      {"AREA 7 p\nAREA 8 g\n", {C{7, add, QwkeScan::kPersonal}, C{8, add, QwkeScan::kPersonalAndAll}}},
      {"area 9 d\rArea 10 A\r\r", {C{9, drop, QwkeScan::kAll}, C{10, add, QwkeScan::kAll}}},
      {"  AREA \t 11   a  \r\n", {C{11, add, QwkeScan::kAll}}},
      {"AREA 0 a\r\nAREA 65535 D", {C{0, add, QwkeScan::kAll}, C{65535, drop, QwkeScan::kAll}}},
      {"AREA 007 g\r\n", {C{7, add, QwkeScan::kPersonalAndAll}}},
      // One command per conference: the later one counts, in the place of the first.
      {"AREA 3 a\r\nAREA 4 a\r\nAREA 3 D\r\n", {C{3, drop, QwkeScan::kAll}, C{4, add, QwkeScan::kAll}}},
      {"", {}},
      {"\r\n\r\n   \r\n", {}},
  };
  for (const Case& c : cases) {
    const QwkeDoorCommands got = ParseQwkeToDoor(c.file);
    EXPECT_EQ(got.areas, c.want) << c.file;
    EXPECT_EQ(got.unknown_count, 0u) << c.file;
  }
}

// A command is the word AREA, a number from 0 to 65535 in digits only, and one letter: a, p, g or
// D. A sign, a missing or second letter, a further word or a number such as 70000 makes the whole
// line unknown.
TEST(QwkeToDoorTest, OtherLinesAreUnknownForTheLog) {
  const std::string file =
      "RESET 5\r\nAREA x a\r\nAREA 70000 a\r\nAREA 5\r\nAREA 5 aE\r\nAREA 5 a extra\r\n"
      "AREA -1 a\r\nAREA 123456 a\r\nAREA 5 z\r\nAREA 12 D\r\nAREAS 5 a\r\nAREA +5 a\r\n";
  const QwkeDoorCommands got = ParseQwkeToDoor(file);
  EXPECT_EQ(got.areas, (std::vector<QwkeAreaCommand>{{12, QwkeAreaChange::kDrop, QwkeScan::kAll}}));
  EXPECT_EQ(got.unknown, (std::vector<std::string>{"RESET 5", "AREA x a", "AREA 70000 a", "AREA 5",
                                                   "AREA 5 aE", "AREA 5 a extra", "AREA -1 a",
                                                   "AREA 123456 a", "AREA 5 z", "AREAS 5 a", "AREA +5 a"}));
  EXPECT_EQ(got.unknown_count, 11u);
}

TEST(QwkeToDoorTest, HugeAndDamagedFilesAreReadWithinBounds) {
  std::string file;
  for (int i = 0; i < 200000; ++i) file += "JUNK " + std::to_string(i) + "\n";
  file += std::string(100000, 'A') + "\r\n";
  // The bytes after the letter spoil this command, so conference 4 comes in only through the loop
  // below.
  file += std::string("AREA 4 a\0\xFF\x01", 11) + "\r\n";
  // Conferences 0 to 65535 are valid, 65536 to 69999 are not: 4464 more unknown lines, 204466 in
  // all.
  for (int i = 0; i < 70000; ++i) file += "AREA " + std::to_string(i) + " a\r\n";
  const QwkeDoorCommands got = ParseQwkeToDoor(file);
  // The junk lines, the long line, the damaged one and the conferences above 65535.
  EXPECT_EQ(got.unknown_count, 200002u + (70000 - 65536));
  // The list stops at kQwkeMaxUnknownLines and keeps the first lines, while unknown_count goes on
  // counting past it.
  ASSERT_EQ(got.unknown.size(), kQwkeMaxUnknownLines);
  EXPECT_EQ(got.unknown[0], "JUNK 0");
  EXPECT_EQ(ParseQwkeToDoor(std::string(100000, 'A')).unknown,
            std::vector<std::string>{std::string(80, 'A')});
  // Control bytes of a kept line become '?'; 0xFF stays as it is.
  EXPECT_EQ(ParseQwkeToDoor(std::string("AREA 4 a\0\xFF\x01", 11)).unknown,
            std::vector<std::string>{"AREA 4 a?\xFF?"});
  EXPECT_EQ(got.areas.size(), 65536u);
}

}  // namespace
}  // namespace plim
