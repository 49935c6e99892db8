/*
 * Runs the chat between sysop and caller, key by key, until the sysop presses ESC. Chat marks the
 * session as chatting and picks LineChat or SplitChat by the emulation. Both switch off the time
 * limit and inactivity check, read keys with GetKey, and tell by last_key_local, right after the
 * read, whose key it was. LineChat has one line buffer that both people write to, while SplitChat
 * keeps a ChatSide for each and passes its keys to SplitChatKey. Both finish through EndChat,
 * which switches the two checks on again.
 */
#include "session/chat.h"

#include <algorithm>

#include "common/strings.h"

namespace plim {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kBs = '\b';
constexpr char kCr = '\r';
constexpr char kCtrlW = '\x17';
constexpr char kCtrlY = '\x19';
constexpr int kFirstColumn = 2;
constexpr int kWrapColumn = 79;
constexpr std::size_t kWordMax = 80;
// 77 blanks cover columns 2 to 78 and leave the frame lines in columns 1 and 79 standing.
const std::string kBlankRow(77, ' ');

// The cursor keys of the line editor, in their local (#0 + scan) and ANSI forms: a chat
// ignores them.
bool IsEditKeySequence(const std::string& seq) {
  // The local forms begin with a NUL, which would end an ordinary literal at once, so their length
  // of 2 is given.
  static const std::string kForms[] = {
      std::string("\0G", 2),
      std::string("\0O", 2),
      std::string("\0K", 2),
      std::string("\0M", 2),
      std::string("\0R", 2),
      std::string("\0S", 2),
      "\x1b[H",
      "\x1b[K",
      "\x1b[D",
      "\x1b[C",
      "\x16",
      "\x7f",
  };
  for (const auto& f : kForms)
    if (seq == f) return true;
  return false;
}

std::string SysopName(const NodeControl& node) {
  return node.sysop_first_name + " " + node.sysop_last_name;
}

// Must run on the way out of either chat, since it switches the time limit and inactivity check
// back on. Keys still waiting are thrown away before the prompt is written, so that leftover chat
// typing does not answer it.
void EndChat(DoorIo& io) {
  DoorUser& user = io.user();
  user.time_limit_on = true;
  user.inactivity_on = true;
  io.SetColor(7, 0);
  io.ClearScreen();
  io.PurgeInput();
  io.WriteCaseColoured("Press Any Key To Redraw Screen", false);
}

// The writing position of one window. The terminal has a single cursor, so each side remembers its
// own column and row. `word` holds the letters since the last space, which the wrap has to move to
// the next row.
struct ChatSide {
  int first_row;
  int last_row;
  int column = kFirstColumn;
  int row;
  std::string word;
  ChatSide(int first, int last) : first_row(first), last_row(last), row(first) {}
  // The window is reused from the top instead of scrolled: with rows 3 to 10, row 10 is followed
  // by row 3.
  int NextRow(int r) const { return r >= last_row ? first_row : r + 1; }
};

void BlankRow(DoorIo& io, int row) {
  io.GotoXY(kFirstColumn, row);
  io.OutText(kBlankRow);
}

// Clears the side's current row and the one after it (its first row after its last).
void ClearRowAndNext(DoorIo& io, const ChatSide& side) {
  io.SetColor(7, 0);
  BlankRow(io, side.row);
  BlankRow(io, side.NextRow(side.row));
}

void SplitChatKey(DoorIo& io, ChatSide& side, char key) {
  switch (key) {
    case kCtrlY:
      side.column = kFirstColumn;
      side.word.clear();
      io.SetColor(7, 0);
      BlankRow(io, side.row);
      break;
    case kCtrlW:
      io.SetColor(7, 0);
      for (int r = side.first_row; r <= side.last_row; ++r) BlankRow(io, r);
      side.column = kFirstColumn;
      side.row = side.first_row;
      side.word.clear();
      break;
    case kCr:
      side.column = kFirstColumn;
      side.word.clear();
      // The row moves first, so the new row and the one below it are blanked: Enter on row 10
      // clears rows 3 and 4. The blank row divides new text from the old text still standing
      // further down.
      side.row = side.NextRow(side.row);
      ClearRowAndNext(io, side);
      break;
    case kBs:
      // Backspace stops at the left edge of the row and does not go back to the row above.
      side.column = std::max(side.column - 1, kFirstColumn);
      if (!side.word.empty()) side.word.pop_back();
      io.GotoXY(side.column, side.row);
      io.OutText(" ");
      break;
    default: {
      if (key == ' ')
        side.word.clear();
      else if (side.word.size() < kWordMax)
        side.word += key;
      io.GotoXY(side.column, side.row);
      io.WriteCaseColoured(std::string_view(&key, 1), false);
      ++side.column;
      // Column 79 is the frame. When "hello" ends in column 78, `column` is 79: columns 74 to 78
      // are blanked, the word is written again in columns 2 to 6 of the next row, and typing goes
      // on in column 7. After a space `word` is empty and nothing is carried.
      if (side.column >= kWrapColumn) {
        // Carry the unfinished word to the next row of the same window.
        const int word_len = static_cast<int>(side.word.size());
        if (word_len > 0) {
          io.GotoXY(side.column - word_len, side.row);
          io.SetColor(7, 0);
          io.OutText(std::string(side.word.size(), ' '));
        }
        side.row = side.NextRow(side.row);
        ClearRowAndNext(io, side);
        io.GotoXY(kFirstColumn, side.row);
        io.WriteCaseColoured(side.word, false);
        side.column = kFirstColumn + word_len;
      }
      break;
    }
  }
  // Puts the cursor back where this side writes next, since blanking rows has moved it.
  io.GotoXY(side.column, side.row);
}

}  // namespace

void ChatFrame(DoorIo& io, int width, int height) {
  // The bar leaves room for the two corners: a width of 79 gives 77 characters. A width below 2
  // gives an empty bar instead of a negative length.
  const std::string bar(static_cast<std::size_t>(std::max(width - 2, 0)), '\xCD');
  const int top_row = io.console().cursor_y();
  io.ColorText(9, 0, "\xC9" + bar);
  io.ColorLine(1, 0, "\xBB");
  for (int r = 1; r <= height; ++r) {
    io.GotoXY(1, top_row + r);
    io.ColorText(9, 0, "\xBA");
    io.GotoXY(width, top_row + r);
    io.ColorText(1, 0, "\xBA");
  }
  io.GotoXY(1, top_row + height + 1);
  io.ColorText(9, 0, "\xC8");
  io.ColorText(1, 0, bar + "\xBC");
}

void Chat(DoorIo& io, const NodeControl& node, std::string_view description) {
  io.set_in_chat(true);
  const Emulation e = io.user().emulation;
  if (e == Emulation::kRip || e == Emulation::kMax) io.RipResetScreen();
  io.SetColor(7, 0);
  if (e == Emulation::kAscii)
    LineChat(io, node);
  else
    SplitChat(io, node, description);
  io.set_in_chat(false);
}

void LineChat(DoorIo& io, const NodeControl& node) {
  DoorUser& user = io.user();
  io.ClearScreen();
  io.ColorLine(15, 0, SysopName(node) + " Is Here At Your Services....");
  user.time_limit_on = false;
  user.inactivity_on = false;
  std::string line;
  // Starts as the sysop's side to match the white set below; the colour changes only when the
  // other person types.
  bool local_side = true;
  io.SetColor(15, 0);
  for (;;) {
    const char key = io.GetKey();
    const bool local = user.last_key_local;
    if (key == kEsc && local) break;
    if (local != local_side) {
      local_side = local;
      io.SetColor(local ? 15 : 11, 0);
    }
    // The wrap comes before the key is handled, once 78 characters stand on the line. With the
    // last space at index 70, the 7 characters from index 71 are rubbed out and begin the next
    // line. Without a space only the last character moves.
    if (line.size() >= static_cast<std::size_t>(kLineChatWidth)) {
      const std::size_t space = line.rfind(' ');
      const std::size_t keep_from = space != std::string::npos ? space + 1 : kLineChatWidth - 1;
      const std::string kept = line.substr(keep_from);
      std::string erase;
      for (std::size_t i = 0; i < kept.size(); ++i) erase += "\b \b";
      io.OutText(erase);
      io.OutText("\r\n" + kept);
      line = kept;
    }
    std::string seq;
    if (key != '\0' && key != kBs && key != kCr && key != kEsc) {
      io.OutText(std::string_view(&key, 1));
      line += key;
    } else if (key == kBs) {
      // Only the present line can be rubbed out; the buffer knows nothing of the lines above.
      if (!line.empty()) {
        io.OutText("\b \b");
        line.pop_back();
      }
    } else if (key == kCr) {
      io.OutLine("");
      line.clear();
    } else if (key == '\0') {
      seq = io.last_local_key();
    } else {  // ESC from the caller: the start of a cursor-key sequence
      seq = std::string(1, kEsc);
      seq += io.GetKey();
      seq += io.GetKey();
    }
    // Cursor keys on the list are dropped; other sequences go out as they are but are not counted
    // in `line`.
    if (!seq.empty() && !IsEditKeySequence(seq)) io.OutText(seq);
  }
  EndChat(io);
}

void SplitChat(DoorIo& io, const NodeControl& node, std::string_view description) {
  DoorUser& user = io.user();
  user.time_limit_on = false;
  user.inactivity_on = false;
  io.ClearScreen();
  io.GotoXY(1, 1);
  io.BannerText(CenterText(io.program_name(), 71));
  io.GotoXY(1, 2);
  ChatFrame(io, 79, 8);
  io.ColorTextAt(3, 2, 15, 0, " \x1F " + SysopName(node) + " \x1F ");
  io.GotoXY(1, 12);
  io.BannerText(CenterText(description, 71));
  io.GotoXY(1, 13);
  ChatFrame(io, 79, 8);
  io.ColorTextAt(3, 13, 15, 0, " \x1F " + user.user_name + " \x1F ");
  io.GotoXY(1, 23);
  io.BannerText("CTRL-W (Clear Window)                               CTRL-Y (Clear Line)");
  io.WriteLocalAt(1, 24, 0x08, CenterText("Press The ESCape Key To Terminate Chat Mode!", 79));

  // These rows must fit the frames drawn above: a frame of height 8 from row 2 has its text in
  // rows 3 to 10, and one from row 13 in rows 14 to 21.
  ChatSide sysop(3, 10), caller(14, 21);
  user.last_key_local = true;
  io.GotoXY(2, 3);
  io.SetColor(7, 0);
  for (;;) {
    char key = 0;
    for (;;) {
      key = io.GetKey();
      // Compared as an unsigned byte, because where char is signed the characters from 128 up
      // would be negative and fail the test against 32.
      const auto b = static_cast<std::uint8_t>(key);
      if (key == '\0' || key == kBs || key == kCr || key == kCtrlW || key == kCtrlY || key == kEsc || b >= 32)
        break;
    }
    const bool local = user.last_key_local;
    if (key == kEsc) {
      if (local) break;
      // The rest of the caller's cursor-key sequence is dropped.
      io.clock().SleepMs(50);
      while (io.RemoteCharWaiting()) (void)io.ReadRemoteChar();
      continue;
    }
    if (key == '\0') continue;
    SplitChatKey(io, local ? sysop : caller, key);
  }
  EndChat(io);
}

}  // namespace plim
