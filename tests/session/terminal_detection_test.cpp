// Terminal detection against scripted terminals: which probes go out, the emulation found,
// the screen length and the report lines.
#include "session/terminal_detection.h"

#include <gtest/gtest.h>

#include "session/io_rig.h"
#include "session/probe_terminal.h"

namespace plim {
namespace {

using test::ProbeTerminal;
using test::SessionIoRig;
using test::TerminalAnswers;

// Answers the cursor query that closes the AVATAR probe. Alone it leads to ANSI; with 0x16 "7" in
// front of it, to AVATAR.
const std::string kAnsiReport = "\x1b[1;1R";

struct DetectionCase {
  const char* name;
  TerminalAnswers answers;
  Emulation emulation;
  // The reported length for ANSI, AVATAR and RIP, or 24 if the report is missing or unreadable.
  // MAX and ASCII get 25 without being asked, so the "43" scripted for the MAX row is never used.
  int rows;
  const char* report;  // the line for the finding
  // The MAX probe goes out only after a RIP answer, hence 1 in the two RIP rows and 0 elsewhere.
  int max_probes;
  int length_probes;
};

TEST(TerminalDetection, ScriptedTerminals) {
  const DetectionCase cases[] = {
      {"ANSI",
       {"", "", kAnsiReport, "\x1b[50;80R"},
       Emulation::kAnsi,
       50,
       "\xFE ANSI Graphics Detected.......",
       0,
       1},
      {"AVATAR answers 7 and [",
       {"", "",
        "\x16"
        "7" +
            kAnsiReport,
        "\x1b[25;80R"},
       Emulation::kAvatar,
       25,
       "\xFE AVATAR Graphics Detected.....",
       0,
       1},
      {"RIP only",
       {"RIPSCRIP015400", "", kAnsiReport, "\x1b[43;80R"},
       Emulation::kRip,
       43,
       "\xFE RIP Graphics Detected........",
       1,
       1},
      {"RIP and MAX is MAX",
       {"RIPSCRIP015400", "\xff~MAX", kAnsiReport, "\x1b[43;80R"},
       Emulation::kMax,
       25,
       "\xFE MAX Graphics Detected........",
       1,
       0},
      {"nothing answers", {}, Emulation::kAscii, 25, "\xFE No Graphics Detected.........", 0, 0},
      {"screen length that does not read",
       {"", "", kAnsiReport, "\x1b[xx;80R"},
       Emulation::kAnsi,
       24,
       "\xFE ANSI Graphics Detected.......",
       0,
       1},
      {"screen length never answered",
       {"", "", kAnsiReport, ""},
       Emulation::kAnsi,
       24,
       "\xFE ANSI Graphics Detected.......",
       0,
       1},
  };
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeTerminal line(c.answers);
    // The second argument makes the session remote. Starting from ASCII means that any other
    // emulation afterwards was set by the detection.
    SessionIoRig rig(line, true, Emulation::kAscii);
    const DetectionFindings f = DetectTerminal(*rig.io);
    EXPECT_EQ(rig.user.emulation, c.emulation);
    EXPECT_EQ(f.screen_rows, c.rows);
    // The RIP and AVATAR probes are sent exactly once in every row, whatever the terminal answers.
    EXPECT_EQ(line.rip_probes, 1);
    EXPECT_EQ(line.max_probes, c.max_probes);
    EXPECT_EQ(line.avatar_probes, 1);
    EXPECT_EQ(line.length_probes, c.length_probes);
    // Colour sequences are removed so that they cannot split a report line. The check for black on
    // black below needs them and searches the raw output.
    const std::string text = test::WithoutColours(line.output);
    EXPECT_NE(text.find(c.report), std::string::npos);
    const bool length_line = text.find("Screen Length Set To") != std::string::npos;
    // The length line appears exactly when the length was asked for, so a caller found to be MAX
    // or ASCII does not see it.
    EXPECT_EQ(length_line, c.length_probes == 1);
    if (length_line) {
      EXPECT_NE(text.find("\xFE Screen Length Set To " + std::to_string(c.rows) + " Rows."),
                std::string::npos);
    }
    // What is true here: the system and the kind of the caller's line.
    EXPECT_NE(text.find("\xFE Linux Detected"), std::string::npos);
    EXPECT_NE(text.find("\xFE Using Standard Input/Output"), std::string::npos);
    EXPECT_EQ(text.find("DOS"), std::string::npos);
    EXPECT_EQ(text.find("UART"), std::string::npos);
    // The probes go out in black on black.
    EXPECT_NE(line.output.find("\x1b[0;30m\x1b[!"), std::string::npos) << line.output;
  }
}

TEST(TerminalDetection, LocalSessionSendsNoProbes) {
  // Every probe has an answer waiting, so one sent by mistake would be counted and show up in the
  // output. The empty output proves that ANSI and 24 rows were set without asking.
  ProbeTerminal line({"R", "M", kAnsiReport, kAnsiReport});
  SessionIoRig rig(line, false, Emulation::kAscii);
  const DetectionFindings f = DetectTerminal(*rig.io);
  EXPECT_EQ(rig.user.emulation, Emulation::kAnsi);
  EXPECT_EQ(f.screen_rows, 24);
  EXPECT_EQ(line.output, "");
  std::string screen;
  // The report of a local session is on the console, whose rows count from 1; nothing reaches the
  // line.
  for (int y = 1; y <= 25; ++y) screen += rig.console.RowTextTrimmed(y) + "\n";
  EXPECT_NE(screen.find("\xFE Local Mode Now Active........"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\xFE Screen Length Set To 24 Rows."), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Comm Routines"), std::string::npos);
}

// The node file's serial driver kinds mean nothing on this system: the line names the
// connection the caller really is on.
TEST(TerminalDetection, CommLineNamesTheConnectionNotTheDriverKind) {
  // A new terminal and rig for each value keep one run's output from satisfying the checks of the
  // next.
  for (std::uint32_t comm_type : {0u, 1u, 2u}) {
    ProbeTerminal line({"", "", kAnsiReport, "\x1b[24;80R"});
    SessionIoRig rig(line, true, Emulation::kAnsi);
    rig.user.comm_type = comm_type;
    DetectTerminal(*rig.io);
    const std::string text = test::WithoutColours(line.output);
    EXPECT_NE(text.find("\xFE Using Standard Input/Output"), std::string::npos) << text;
    EXPECT_EQ(text.find("Comm Routines"), std::string::npos);
  }
}

// The number between ESC "[" and ";" counts only if it is whole: "50;80R" gives 50, while "5a;1R"
// gives 24 and not 5. No digits, no semicolon or an empty report also fall back to 24.
TEST(TerminalDetection, ScreenRowsFromReport) {
  EXPECT_EQ(ScreenRowsFromReport("\x1b[50;80R"), 50);
  EXPECT_EQ(ScreenRowsFromReport("\x1b[7;80R"), 7);
  EXPECT_EQ(ScreenRowsFromReport("\x1b[;80R"), 24);
  EXPECT_EQ(ScreenRowsFromReport("\x1b[50"), 24);
  EXPECT_EQ(ScreenRowsFromReport(""), 24);
  EXPECT_EQ(ScreenRowsFromReport("\x1b[5a;1R"), 24);
}

}  // namespace
}  // namespace plim
