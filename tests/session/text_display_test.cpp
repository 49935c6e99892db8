// Text display: colour codes, the pager's paging (21 lines, T/B/P/M, Q and ESC), the page
// buffer, a missing file, and the MAX window bytes.
#include "session/text_display.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "session/io_rig.h"
#include "session/max_window.h"
#include "session/probe_terminal.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

using test::ExitCodeOf;
using test::ProbeTerminal;
using test::SessionIoRig;
using test::TempDir;

// Feeds scripted keys and small text files to the pager and checks what comes out. Each pager test
// that needs keys queues them before it calls DisplayTextFile, so the call runs to its end without
// a live caller, and then searches line.output. Page order is read back from numbered lines and
// compared with sequences built by Range and Join. The colour tests look at console cells instead,
// and the window tests compare exact bytes.
std::string NumberedLines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "Line " + std::to_string(i) + "\r\n";
  return s;
}

// The "Line n" numbers in the order the caller received them.
std::vector<int> ShownLines(const std::string& output) {
  std::vector<int> shown;
  std::size_t at = 0;
  while ((at = output.find("Line ", at)) != std::string::npos) {
    at += 5;
    shown.push_back(std::stoi(output.substr(at)));
  }
  return shown;
}

// Counts the fragment "ore ", which NumberedLines never produces, so with those files each hit
// comes from the pager's own text.
int Prompts(const std::string& output) {
  int n = 0;
  for (std::size_t at = 0; (at = output.find("ore ", at)) != std::string::npos; ++at) ++n;
  return n;
}

// Both ends are included, so Range(22, 42) is a page of 21 lines.
std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

std::vector<int> Join(std::vector<std::vector<int>> parts) {
  std::vector<int> v;
  for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

struct PagerCase {
  const char* name;
  int lines;
  const char* keys;
  std::vector<int> shown;
  int prompts;
};

TEST(Pager, PagesAndKeys) {
  const PagerCase cases[] = {
      {"one full page, M ends", 21, "M", Range(1, 21), 1},
      {"Enter is More", 30, "\r\r", Join({Range(1, 21), Range(22, 30)}), 2},
      {"Q on the first page", 50, "Q", Range(1, 21), 1},
      {"ESC counts as Q", 50, "\x1b", Range(1, 21), 1},
      {"other keys are ignored", 21, "xz1M", Range(1, 21), 1},
      {"T goes to the top", 30, "MTMM", Join({Range(1, 21), Range(22, 30), Range(1, 21), Range(22, 30)}), 4},
      {"B shows the last 21", 50, "BM", Join({Range(1, 21), Range(30, 50)}), 2},
      {"B on a short file", 10, "BM", Join({Range(1, 10), Range(1, 10)}), 2},
      {"P on the first page restarts", 30, "PMM", Join({Range(1, 21), Range(1, 21), Range(22, 30)}), 3},
      {"P goes one page back", 70, "MMPQ", Join({Range(1, 21), Range(22, 42), Range(43, 63), Range(22, 42)}),
       4},
      {"lower-case keys", 30, "tq", Join({Range(1, 21), Range(1, 21)}), 2},
  };
  for (const PagerCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("bull.txt", NumberedLines(c.lines));
    ProbeTerminal line({});
    SessionIoRig rig(line, true);
    line.Type(c.keys);
    // -1 means the pager returned to its caller instead of ending the door with ProcessEnd.
    EXPECT_EQ(ExitCodeOf([&] { DisplayTextFile(*rig.io, rig.node, dir.Sub("bull.txt")); }), -1);
    EXPECT_EQ(ShownLines(line.output), c.shown);
    EXPECT_EQ(Prompts(line.output), c.prompts);
    EXPECT_FALSE(IsRegularFile(dir.Sub(PageBufferName(1)))) << "page buffer left behind";
  }
}

TEST(Pager, ExpandsMacrosAndFormFeedsAndKeepsBufferPerNode) {
  TempDir dir;
  // The form feed must come out as a space, and the last line, which has no line end of its own,
  // must still be sent with one.
  dir.Write("x.txt", "Hello {USER}\x0cthere\n{NODE}");
  ProbeTerminal line({});
  SessionIoRig rig(line, true);
  rig.user.user_name = "Joe User";
  rig.user.node = 7;
  line.Type("M");
  DisplayTextFile(*rig.io, rig.node, dir.Sub("x.txt"));
  EXPECT_NE(line.output.find("Hello Joe User there"), std::string::npos);
  EXPECT_NE(line.output.find("7\r\n"), std::string::npos);
  EXPECT_EQ(PageBufferName(7), "text7.dat");
  EXPECT_FALSE(IsRegularFile(dir.Sub("text7.dat")));
}

TEST(Pager, MissingFileIsLoggedNotShown) {
  TempDir dir;
  ProbeTerminal line({});
  SessionIoRig rig(line, true);
  rig.io->SetLogLocation(PathMap{}, dir.path() + "/", "plim.log");
  EXPECT_EQ(ExitCodeOf([&] { DisplayTextFile(*rig.io, rig.node, dir.Sub("nothere.txt")); }), -1);
  auto log = ReadWholeFile(ResolveCase(dir.Sub("ERROR.LOG")));
  ASSERT_TRUE(log.ok());
  EXPECT_NE(std::string(log->begin(), log->end()).find("Text File Not Found: " + dir.Sub("nothere.txt")),
            std::string::npos);
  // The 6 is only recorded in the io object; the call itself returned, as the -1 above shows.
  EXPECT_EQ(rig.io->exit_code(), 6);
  EXPECT_EQ(line.output.find("uit"), std::string::npos);
}

TEST(Pager, FileIsFoundInAnyCase) {
  TempDir dir;
  dir.Write("QWK.INF", "Info\r\n");
  ProbeTerminal line({});
  SessionIoRig rig(line, true);
  line.Type("M");
  DisplayTextFile(*rig.io, rig.node, dir.Sub("qwk.inf"));
  EXPECT_NE(line.output.find("Info"), std::string::npos);
}

TEST(ColourCodes, SetForegroundKeepBackgroundAndShowOthers) {
  ProbeTerminal line({});
  SessionIoRig rig(line, false);
  rig.io->SetColor(7, 1);
  // {x} is no number and {32} is out of range, so both stay as text in columns 7 to 13, which puts
  // Y in column 14. An attribute is background * 16 + foreground: 1 * 16 + 14 = 0x1E.
  WriteWithColourCodes(*rig.io, "{14}Hello{7} {x}{32}{30}Y", false);
  // "Hello" in yellow on blue, then light grey; {30} is colour 14 again.
  EXPECT_EQ(rig.console.cell(1, 1).ch, 'H');
  EXPECT_EQ(rig.console.cell(1, 1).attr, 0x1E);
  EXPECT_EQ(rig.console.cell(6, 1).attr, 0x17);
  EXPECT_EQ(rig.console.RowTextTrimmed(1), "Hello {x}{32}Y");
  EXPECT_EQ(rig.console.cell(14, 1).attr, 0x1E);
}

TEST(ColourCodes, UnclosedBraceDropsTheRestAndNewline) {
  ProbeTerminal line({});
  SessionIoRig rig(line, false);
  WriteWithColourCodes(*rig.io, "abc{14", true);
  EXPECT_EQ(rig.console.RowTextTrimmed(1), "abc");
  // Row 2 shows that the newline still goes out although the text from the open brace on is
  // dropped.
  EXPECT_EQ(rig.console.cursor_y(), 2);
}

TEST(MaxWindow, BytesOfTheWindowCommands) {
  EXPECT_EQ(MaxWindowRow(1), "\r\n");
  EXPECT_EQ(MaxWindowRow(2), "\x0c\r\n");
  EXPECT_EQ(MaxWindowRow(3), "\xff\x7e\xfd\xff\r\n");
  // The literal is split after \x80 because a hex escape would otherwise swallow the digits that
  // follow it.
  EXPECT_EQ(MaxWindowRow(4),
            "\xff\x7e\x80"
            "1,21,638,47,1,'Text Reader'\xff\r\n");
  EXPECT_EQ(MaxWindowRow(14),
            "\xff\x7e\xae"
            "370,361,80,20,13\xff\r\n");
  EXPECT_EQ(MaxWindowRow(17),
            "\xff\x7e\x8e"
            "209,363,4,2,'B{0}ottom'\xff\r\n");
  EXPECT_EQ(MaxWindowRow(21),
            "\xff\x7e\xaf"
            "0\xff\r\n");
  EXPECT_EQ(MaxWindowRow(22), "\xff\x7e\x8b\xff\r\n");
  EXPECT_EQ(MaxWindowRow(23), "\xff\x7e\x8c\xff\r\n");
  EXPECT_EQ(MaxTextLine(52, "Hi"),
            "\xff\x7e\x8e"
            "5,52,0,3,'Hi'\xff\r\n");
  std::string setup;
  // Row 23 is not part of the setup; the pager sends it at a page change, as the next test checks.
  for (int r = 1; r <= 22; ++r) setup += MaxWindowRow(r);
  EXPECT_EQ(MaxWindowSetup(), setup);
}

TEST(MaxWindow, PagerDrawsLinesInTheWindow) {
  TempDir dir;
  dir.Write("m.txt", NumberedLines(22));
  ProbeTerminal line({});
  SessionIoRig rig(line, true, Emulation::kMax);
  line.Type("MM");
  DisplayTextFile(*rig.io, rig.node, dir.Sub("m.txt"));
  const std::string& out = line.output;
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << "MAX is not cleared";
  EXPECT_NE(out.find(MaxWindowSetup()), std::string::npos);
  EXPECT_NE(out.find(MaxTextLine(52, "Line 1")), std::string::npos);
  EXPECT_NE(out.find(MaxTextLine(52 + 20 * 14, "Line 21")), std::string::npos);
  // After the first page: rows 22 and 5 again and line 22 at the top.
  EXPECT_NE(out.find(MaxWindowRow(23) + MaxWindowRow(22) + MaxWindowRow(5) + MaxTextLine(52, "Line 22")),
            std::string::npos);
  // The local screen names the file.
  EXPECT_NE(rig.console.RowText(24).find("Displaying Text File: m.txt"), std::string::npos);
}

}  // namespace
}  // namespace plim
