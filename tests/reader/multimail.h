// MultiMail: the real offline reader MultiMail 0.52 (`mm`), driven in a terminal of its own
// (TmuxSession) as a caller uses it: it opens a mail packet, walks every area and every
// letter, and writes letters whose text an editor script puts in. Everything it uses lies
// in one directory of the test: a private HOME with its .mmailrc (packet, reply, save and
// work directories; the editor; monochrome, CP437 console so no byte is translated; every
// list showing all its entries), and the packet copied in.
//
// The letters' texts come from MultiMail's own "save all" of each area, so they are
// exactly what it shows (each saved after its letters were opened: MultiMail reads the
// whole names and subject of a QWKE letter when it opens it); the private flag comes from
// each letter's window.
//
// In the Latin-1 console (ReaderConsole::kLatin1) MultiMail turns the packet's CP437 into
// ISO 8859-1 for the screen, as on a Linux console, and luit turns that into the UTF-8 the
// terminal reads: the screen then shows the characters themselves, for checks of what a
// caller sees of a text. Every step waits
// for the screen it expects (generous deadlines, no fixed sleeps); a step that does not see
// it fails and error() says what was awaited and what the screen showed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reader/multimail_screens.h"
#include "support/tmux_session.h"

namespace plim::test {

struct ReaderArea {
  std::string number;  // the list's Area# ("PERS" for the letters addressed to the caller)
  std::string description;
  int total = 0;
  bool subscribed = false;  // '*' in the list's first column
  std::vector<ReaderLetter> letters;
};

struct ReaderPacket {
  std::string system;  // the "System:" line of the saved letters
  std::vector<ReaderArea> areas;
  // The area listed as `number`, or null.
  const ReaderArea* Find(const std::string& number) const;
};

enum class LetterKind {
  kReply,         // R: a reply in the letter's own area
  kNetmailReply,  // N: a netmail reply to the letter's sender (BlueWave)
  kNew,           // E: a new letter in the area
};

struct LetterRequest {
  LetterKind kind = LetterKind::kReply;
  std::string area;           // the Area# of the area read (replies) or written in (new letters)
  int letter = 1;             // replies: the letter's position in the area's list, from 1
  bool make_private = false;  // the answer to "Make letter private?" where it is asked
  std::string to;             // header fields typed in; empty: as MultiMail fills them in
  std::string address;        // netmail replies: the Addr field
  std::string subject;
  std::string text;  // what the editor writes; '\n' ends a line
};

enum class ReaderConsole {
  kCp437,   // the packet's bytes go to the terminal untranslated (the saved letters are exact)
  kLatin1,  // the reader translates to ISO 8859-1, luit to UTF-8 (the screen is exact)
};

class MultiMail {
 public:
  // Why the reader cannot run here ("" when mm and tmux, and luit for the Latin-1 console,
  // are installed).
  static std::string Missing(ReaderConsole console = ReaderConsole::kCp437);

  // Prepares the reader's home under `directory` (made when missing).
  explicit MultiMail(std::string directory, ReaderConsole console = ReaderConsole::kCp437);
  ~MultiMail();
  MultiMail(const MultiMail&) = delete;
  MultiMail& operator=(const MultiMail&) = delete;

  // Copies `packet` into the packet directory and opens it: true at its area list.
  bool Open(const std::string& packet);

  // Every area of the area list, each with its letters (areas without letters are listed
  // empty); the reader is back at the area list afterwards.
  std::optional<ReaderPacket> ReadAll();
  // The screen of each letter of area `number` as its window shows it, in the list's
  // order; the reader is back at the area list afterwards.
  std::optional<std::vector<std::string>> LetterScreens(const std::string& number);
  // Subscribes to area `number` (S) or drops it (U) in the area list; true once the list
  // marks the change ('+' or '-'), which the reader sends with its reply packet.
  bool ChangeSubscription(const std::string& number, bool subscribe);
  // Whether the reader refuses to enter a letter in area `number` ("Cannot reply there");
  // nullopt when it could not be told.
  std::optional<bool> RefusesLetters(const std::string& number);
  // Writes one letter; true when the reader saved it into its reply packet.
  bool Write(const LetterRequest& request);

  // Leaves the reader; the reply packet it saved (a path), "" when there is none.
  std::string Close();

  const std::string& error() const { return error_; }
  std::string Screen() const;

 private:
  bool Fail(const std::string& what);
  bool WaitScreen(const std::string& text, const std::string& what);
  std::vector<AreaListRow> AreaList() const;
  bool AtAreaList() const;
  bool GoToArea(const std::string& number);
  bool EnterArea(const std::string& number);
  bool OpenLetter(int position, int* count);
  // Opens every letter of area `number` in turn, calling `at_letter` with each one's
  // position while its window shows; ends in the area's letter list.
  bool VisitLetters(const std::string& number, const std::function<bool(int position)>& at_letter);
  bool SaveArea(const std::string& file_name, int letters);
  bool PrivateFlagShown(bool* is_private) const;
  bool BackToAreaList();
  bool FillHeader(const LetterRequest& request);
  bool MoveCursorToField(const std::string& field);
  int EditorRuns() const;
  std::string ReplyPacket() const;

  ReaderConsole console_;
  std::string dir_, home_, packets_, replies_, saved_, work_;
  std::string editor_log_, letter_file_;
  std::unique_ptr<TmuxSession> tmux_;
  std::string error_;
  int saves_ = 0;
};

}  // namespace plim::test
