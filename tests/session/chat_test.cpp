// Chat: who ends it, the line chat's word wrap, the split chat's windows.
#include "session/chat.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/host_files.h"
#include "session/io_rig.h"
#include "session/probe_terminal.h"

namespace plim {
namespace {

using test::ExitCodeOf;
using test::ProbeTerminal;
using test::SessionIoRig;

// The sysop's keys, offered only once the caller's typing has been read, so a test can
// have the caller type first and the sysop end the chat.
class SysopAfterCaller : public Keyboard {
 public:
  explicit SysopAfterCaller(ProbeTerminal& line) : line_(line) {}
  void Type(std::string_view keys) { keys_.Type(keys); }
  bool KeyPressed() override { return !line_.DataReady() && keys_.KeyPressed(); }
  std::uint8_t ReadKey() override {
    const std::uint8_t k = keys_.ReadKey();
    if (k == 0x1b && before_escape) before_escape();
    return k;
  }
  // Runs when the sysop's ESC is read (the screen as the chat left it).
  std::function<void()> before_escape;

 private:
  ProbeTerminal& line_;
  QueuedKeyboard keys_;
};

struct ChatRig {
  explicit ChatRig(Emulation e) : rig(line, true, e), sysop(line) {
    rig.io = std::make_unique<DoorIo>(rig.user, line, rig.console, sysop, rig.clock, HostFileSystem());
    rig.user.comm_open = false;
    EXPECT_TRUE(rig.io->OpenComm());
  }
  // Runs the chat; true when it returned (it never should end the process).
  bool Run() {
    return ExitCodeOf([&] { Chat(*rig.io, rig.node, "BlueWave/QWK Door - Linux"); }) == -1;
  }
  std::string Row(int y) const { return rig.console.RowText(y); }
  ProbeTerminal line{{}};
  SessionIoRig rig;
  SysopAfterCaller sysop;
};

TEST(LineChat, CallerEscapeDoesNotEndSysopEscapeDoes) {
  ChatRig c(Emulation::kAscii);
  c.line.Type("hi\x1b[Dx\x1bzz!");  // ESC [ D is a cursor key: ignored; ESC z z is written
  c.sysop.Type("ok\x1b");
  ASSERT_TRUE(c.Run());
  const std::string& out = c.line.output;
  EXPECT_NE(out.find("Sam Sysop Is Here At Your Services...."), std::string::npos);
  EXPECT_NE(out.find("hix"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[D"), std::string::npos);
  EXPECT_NE(out.find("\x1bzz!"), std::string::npos);
  EXPECT_NE(out.find("ok"), std::string::npos);
  EXPECT_NE(out.find("Press Any Key To Redraw Screen"), std::string::npos);
  EXPECT_FALSE(c.rig.io->in_chat());
  EXPECT_TRUE(c.rig.user.time_limit_on);
  EXPECT_TRUE(c.rig.user.inactivity_on);
}

TEST(LineChat, LongLinesCarryTheLastWord) {
  {
    ChatRig c(Emulation::kAscii);
    c.line.Type(std::string(78, 'a') + "b");
    c.sysop.Type("\x1b");
    ASSERT_TRUE(c.Run());
    // No blank: the line breaks after column 77 and its 78th character moves down.
    EXPECT_NE(c.line.output.find(std::string(78, 'a') + "\b \b\r\nab"), std::string::npos);
  }
  {
    ChatRig c(Emulation::kAscii);
    c.line.Type(std::string(70, 'a') + " bbbbbbbc");
    c.sysop.Type("\x1b");
    ASSERT_TRUE(c.Run());
    std::string erase;
    for (int i = 0; i < 7; ++i) erase += "\b \b";
    EXPECT_NE(c.line.output.find(" bbbbbbb" + erase + "\r\nbbbbbbbc"), std::string::npos);
  }
}

TEST(LineChat, BackspaceAndEnter) {
  ChatRig c(Emulation::kAscii);
  c.line.Type("ab\b\bc\rd\b\b");
  c.sysop.Type("\x1b");
  ASSERT_TRUE(c.Run());
  EXPECT_NE(c.line.output.find("ab\b \b\b \bc\r\nd\b \b"), std::string::npos);
}

TEST(SplitChat, EachSideWritesInItsWindow) {
  ChatRig c(Emulation::kAnsi);
  c.line.Type("world");
  c.sysop.Type("hello\x1b");
  ASSERT_TRUE(c.Run());
  // The chat clears the screen at its end; look at what was sent instead.
  const std::string out = test::WithoutColours(c.line.output);
  EXPECT_NE(out.find("\x1b[14;2Hw"), std::string::npos);
  EXPECT_NE(out.find("\x1b[3;2Hh"), std::string::npos);
  EXPECT_NE(out.find(" \x1f Sam Sysop \x1f "), std::string::npos);
  EXPECT_NE(out.find("CTRL-W (Clear Window)"), std::string::npos);
  EXPECT_NE(out.find("\xC9" + std::string(77, '\xCD')), std::string::npos);
}

struct SplitScreen {
  // The caller types `caller` first, then the sysop `sysop` and ESC; the screen is kept as
  // it was when the ESC was read.
  SplitScreen(const std::string& caller, const std::string& sysop) {
    c.line.Type(caller);
    c.sysop.Type(sysop + "\x1b");
    c.sysop.before_escape = [this] {
      for (int y = 1; y <= kConsoleRows; ++y) rows[y] = c.rig.console.RowText(y);
    };
    EXPECT_TRUE(c.Run());
  }
  // Text columns 2..78 of a row, trimmed.
  std::string Text(int y) const {
    std::string t = rows[y].substr(1, 77);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
  ChatRig c{Emulation::kAnsi};
  std::string rows[kConsoleRows + 1];
};

TEST(SplitChat, LayoutAndSides) {
  SplitScreen s("world", "hello");
  EXPECT_EQ(s.Text(3), "hello");
  EXPECT_EQ(s.Text(14), "world");
  EXPECT_NE(s.rows[2].find("\x1f Sam Sysop \x1f"), std::string::npos);
  EXPECT_NE(s.rows[24].find("Press The ESCape Key To Terminate Chat Mode!"), std::string::npos);
  EXPECT_EQ(s.rows[2][0], '\xC9');
  EXPECT_EQ(s.rows[11][0], '\xC8');
  EXPECT_EQ(s.rows[5][0], '\xBA');
  EXPECT_EQ(s.rows[5][78], '\xBA');
}

TEST(SplitChat, UnfinishedWordMovesToTheNextRow) {
  SplitScreen s("", std::string(70, 'a') + " wordyy");
  EXPECT_EQ(s.Text(3), std::string(70, 'a'));
  EXPECT_EQ(s.Text(4), "wordyy");
}

TEST(SplitChat, RowsWrapToTheFirstRowOfTheWindow) {
  SplitScreen s("", "one\r\r\r\r\r\r\reight\rz");
  EXPECT_EQ(s.Text(10), "eight");
  EXPECT_EQ(s.Text(3), "z");  // after row 10 the sysop continues at row 3
}

TEST(SplitChat, ControlKeysClearOnlyTheirSide) {
  SplitScreen s(
      "abc\x17"
      "def\rgh\x19"
      "ij",
      "hello");
  EXPECT_EQ(s.Text(3), "hello");  // the caller's Ctrl-W left the sysop's window alone
  EXPECT_EQ(s.Text(14), "def");
  EXPECT_EQ(s.Text(15), "ij");  // Ctrl-Y cleared the line
}

TEST(SplitChat, BackspaceStopsAtTheFirstColumn) {
  SplitScreen s("", "ab\b\b\b\bcd");
  EXPECT_EQ(s.Text(3), "cd");
}

}  // namespace
}  // namespace plim
