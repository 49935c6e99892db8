// Stamps, the progress bar, the address parser and the failure table.
#include <gtest/gtest.h>

#include "bbsdata/bbs_failure.h"
#include "bbsdata/net_address_text.h"
#include "bbsdata/progress_bar.h"
#include "bbsdata/time_stamp.h"
#include "platform/process_end.h"

namespace plim {
namespace {

// Checks small functions on fixed inputs: stamps against calendar dates, bars and addresses
// against expected values, and each listed BBS failure against its log entry, exit code and
// report. The failure test passes a made failure to ApplyBbsFailure with a recording logger and
// catches ProcessEnd, so an end of the door becomes a number to compare.
TEST(TimeStampTest, RoundTripsAndKnownValues) {
  EXPECT_EQ(StampToDateTime(0), (DateTimeRec{1970, 1, 1, 0, 0, 0}));
  // The dates sit on edges: the last second and first day of a leap year, a 29 February, and a
  // year past the signed 32-bit range.
  for (DateTimeRec dt : {DateTimeRec{1972, 12, 31, 23, 59, 59}, DateTimeRec{1972, 1, 1, 0, 0, 0},
                         DateTimeRec{2024, 2, 29, 23, 40, 0}, DateTimeRec{2099, 12, 31, 23, 59, 59}}) {
    EXPECT_EQ(StampToDateTime(DateTimeToStamp(dt)), dt);
    if (dt.year < 2038) {  // UnixToDateTime takes a signed 32-bit count
      EXPECT_EQ(StampToDateTime(DateTimeToStamp(dt)),
                UnixToDateTime(static_cast<std::int32_t>(DateTimeToStamp(dt))));
    }
  }
  // 1 January 2000 is 946684800; 31 + 29 days of 86400 seconds add 5184000, so 29 February is
  // counted.
  EXPECT_EQ(DateTimeToStamp({2000, 3, 1, 0, 0, 0}), 951868800u);
  FakeClock clock(951868800 + 3600);
  WallTime w = clock.Now();
  EXPECT_EQ(StampToDateTime(NowStamp(clock)),
            (DateTimeRec{static_cast<std::uint16_t>(w.year), static_cast<std::uint16_t>(w.month),
                         static_cast<std::uint16_t>(w.day), static_cast<std::uint16_t>(w.hour),
                         static_cast<std::uint16_t>(w.minute), static_cast<std::uint16_t>(w.second)}));
}

TEST(ProgressBarTest, Cells) {
  // 50 of 200 fills 50 * 40 / 200 = 10 of the 40 cells.
  EXPECT_EQ(ProgressBar(200, 50), std::string(10, '\xDB') + std::string(30, '\xB0') + " (25%)");
  // More done than the total is held at a full bar and 100%.
  EXPECT_EQ(ProgressBar(3, 5), std::string(40, '\xDB') + " (100%)");
  // A total of zero gives an empty text, as does zero done on the next line.
  EXPECT_EQ(ProgressBar(0, 5), "");
  EXPECT_EQ(ProgressBar(5, 0), "");
  // 40 / 3 is 13.3, rounded down to 13 cells; the other 27 keep the bar at 40.
  EXPECT_EQ(ProgressBar(3, 1), std::string(13, '\xDB') + std::string(27, '\xB0') + " (33%)");
}

TEST(ParseNetAddressTest, Forms) {
  // A part that is no number ("5x") or too large for 16 bits (70000) becomes 0 and the other parts
  // are kept. A missing zone or point is 0 too.
  struct Case {
    const char* text;
    NetAddress want;
  } cases[] = {
      {"1:234/56.7", {1, 234, 56, 7}},
      {"1:234/56", {1, 234, 56, 0}},
      {"234/56", {0, 234, 56, 0}},
      {"1:234/5x", {1, 234, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"1:70000/1", {1, 0, 1, 0}},
      {"1.5:2/3", {0, 2, 3, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNetAddress(c.text), c.want) << c.text;
}

struct RecordingErrors : ErrorLogger {
  void ErrorLog(const std::string& m, int level, bool fatal) override {
    entries.push_back(m + "|" + std::to_string(level) + "|" + (fatal ? "fatal" : "go on"));
  }
  // Kept apart from entries, because a failure can be reported to the sysop without an error log
  // entry.
  void Report(const std::string& line) override { reports.push_back(line); }
  std::vector<std::string> entries;
  std::vector<std::string> reports;
};

TEST(BbsFailureTest, TableOfTextsAndExitCodes) {
  // "go on" in an entry does not settle the exit code: a missing area index is logged that way and
  // still ends with 100.
  struct Case {
    BbsFailureKind kind;
    const char* name;
    const char* entry;  // "" = none
    int exit_code;      // -1 = the door goes on
  } cases[] = {
      {BbsFailureKind::kParametersOpen, "c:\\max\\max.prm", "IO error on  c:\\max\\max.prm|255|go on", -1},
      {BbsFailureKind::kAreaIndexOpen, "Marea.idx", "IO error on Marea.idx|255|go on", 100},
      {BbsFailureKind::kAreaDataOpen, "Marea.dat", "IO error on Marea.dat|255|fatal", 255},
      {BbsFailureKind::kAreaIndexRead, "Marea.idx", "", 100},
      {BbsFailureKind::kClassFileOpen, "Class.dat", "io error on access.dat|255|go on", 254},
      {BbsFailureKind::kClassIdentifier, "Class.dat", "", 254},
      {BbsFailureKind::kLastUserOpen, "lastus07.bbs", "IO error on lastus07.bbs|255|fatal", 255},
      {BbsFailureKind::kLastUserShort, "lastus07.bbs", "", 100},
  };
  for (const Case& c : cases) {
    RecordingErrors errors;
    // Stays -1 when ApplyBbsFailure returns without throwing.
    int code = -1;
    try {
      ApplyBbsFailure(MakeBbsFailure(c.kind, c.name), errors);
    } catch (const ProcessEnd& e) {
      code = e.exit_code;
    }
    EXPECT_EQ(code, c.exit_code) << c.name;
    if (*c.entry) {
      EXPECT_EQ(errors.entries, std::vector<std::string>{c.entry});
    } else {
      EXPECT_TRUE(errors.entries.empty());
    }
    // Every failure that is no fatal entry (which reports itself) names its file for the
    // sysop, with where to look.
    const bool fatal = std::string(c.entry).find("|fatal") != std::string::npos;
    // An ASSERT, because reports[0] is read next and must exist.
    ASSERT_EQ(errors.reports.size(), fatal ? 0u : 1u) << c.name;
    if (!fatal) {
      // The report names the file passed in, so Class.dat appears here although its log entry says
      // access.dat.
      EXPECT_EQ(errors.reports[0].rfind("BBS file " + std::string(c.name) + " (", 0), 0u)
          << errors.reports[0];
      EXPECT_NE(errors.reports[0].find("plim-check --ini plim.ini"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace plim
