/*
 * Drives the MultiMail reader in a tmux terminal and turns what it shows and saves into data that
 * tests can compare. The constructor prepares a home directory with a keyword file and a scripted
 * editor, and Open starts the reader on a copy of a packet. The later steps need that terminal and
 * begin at the area list. Keys bring no answer of their own, so the code polls the screen, a saved
 * file or the editor's log until the effect shows. The first failure stays in error_, and Open,
 * ReadAll, Write and similar steps give up at once when it is set.
 */
#include "reader/multimail.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/process.h"
#include "reader/multimail_screens.h"

namespace plim::test {

namespace {

using namespace std::chrono_literals;

constexpr int kColumns = 80;
constexpr int kRows = 60;  // every list of the fixture fits on one screen
constexpr auto kStep = std::chrono::seconds(60);

Status WriteText(const std::string& path, const std::string& text) {
  return WriteWholeFile(path, Bytes(text.begin(), text.end()));
}

// A missing file reads as empty text, which lets EditorRuns count zero before the editor has run
// for the first time.
std::string ReadText(const std::string& path) {
  auto b = ReadWholeFile(path);
  return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

bool Has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

// Waits until `done` holds, polling; false at the deadline.
template <typename Done>
bool Await(Done done, std::chrono::milliseconds timeout = kStep) {
  // The steady clock is not moved by changes of the system time. The condition is tested before
  // the deadline, so it is looked at once even with no time left, and a slow last look that
  // succeeds still counts.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The keyword file: every keyword MultiMail 0.52 knows (so it never offers to update the
// file), values chosen so that its screens and files are predictable.
std::string MmailRc(const std::string& home, const std::string& editor, ReaderConsole console) {
  // The directories named here must match those the MultiMail constructor makes under "mmail"
  // ("work", "down", "up" and "save"), since saved letters and reply packets are looked for there.
  const std::string mm = JoinPath(home, "mmail");
  // clang-format off
  return "Version: 0.52\n"
         "UserName: \n"
         "InetAddr: \n"
         "QuoteHead: -=> %f wrote to %t <=-\n"
         "InetQuote: On %d, %f wrote:\n"
         "mmHomeDir: " + mm + "\n"
         "TempDir: " + JoinPath(mm, "work") + "\n"
         "signature: \n"
         "editor: " + editor + "\n"
         "PacketDir: " + JoinPath(mm, "down") + "\n"
         "ReplyDir: " + JoinPath(mm, "up") + "\n"
         "SaveDir: " + JoinPath(mm, "save") + "\n"
         "AddressBook: " + JoinPath(mm, "addressbook") + "\n"
         "TaglineFile: " + JoinPath(mm, "taglines") + "\n"
         "ColorFile: " + JoinPath(mm, "colors") + "\n"
         "UseColors: No\n"
         "Transparency: No\n"
         "BackFill: No\n"
         "arjUncompressCommand: arj e\n"
         "zipUncompressCommand: unzip -joLq\n"
         "lhaUncompressCommand: lha efi\n"
         "rarUncompressCommand: rar e -cl -o+ -inul\n"
         "tarUncompressCommand: tar zxf\n"
         "unknownUncompressCommand: xxuncompress\n"
         "arjCompressCommand: arj a -e\n"
         "zipCompressCommand: zip -jkq\n"
         "lhaCompressCommand: lha af\n"
         "rarCompressCommand: rar u -ep -inul\n"
         "tarCompressCommand: tar zcf\n"
         "unknownCompressCommand: xxcompress\n"
         "PacketSort: Name\n"
         "AreaMode: All\n"
         "LetterSort: Number\n"
         "LetterMode: All\n"
         "ClockMode: Off\n"
         "Charset: " + std::string(console == ReaderConsole::kLatin1 ? "Latin-1" : "CP437") + "\n"
         "UseTaglines: No\n"
         "AutoSaveReplies: Yes\n"
         "StripSoftCR: No\n"
         "BeepOnPers: No\n"
         "UseLynxNav: No\n"
         "ReOnReplies: Yes\n"
         "QuoteWrapCols: 78\n"
         "MaxLines: 0\n"
         "outCharset: iso-8859-1\n"
         "UseQPMailHead: Yes\n"
         "UseQPNewsHead: Yes\n"
         "UseQPMail: Yes\n"
         "UseQPNews: No\n"
         "ExpertMode: No\n"
         "IgnoreNDX: No\n"
         "Mouse: No\n";
  // clang-format on
}

}  // namespace

// Numbers are compared as text, so "7" does not find "007". The pointer leads into `areas` and
// lasts only as long as that vector is neither changed nor destroyed.
const ReaderArea* ReaderPacket::Find(const std::string& number) const {
  for (const ReaderArea& a : areas)
    if (a.number == number) return &a;
  return nullptr;
}

// An empty result means that every program needed for this console was found. Only the Latin-1
// console asks for luit, because Open runs the reader through it for that console alone.
std::string MultiMail::Missing(ReaderConsole console) {
  if (!FindProgramOnPath(HostFileSystem(), "mm"))
    return "MultiMail (mm, Debian package multimail) is not installed";
  if (!FindProgramOnPath(HostFileSystem(), "tmux")) return "tmux is not installed";
  if (console == ReaderConsole::kLatin1 && !FindProgramOnPath(HostFileSystem(), "luit"))
    return "luit (Debian package x11-utils) is not installed";
  return "";
}

// Failures here are only recorded with Fail(), which makes Open return false later.
MultiMail::MultiMail(std::string directory, ReaderConsole console)
    : console_(console), dir_(std::move(directory)) {
  home_ = JoinPath(dir_, "home");
  const std::string mm = JoinPath(home_, "mmail");
  packets_ = JoinPath(mm, "down");
  replies_ = JoinPath(mm, "up");
  saved_ = JoinPath(mm, "save");
  work_ = JoinPath(mm, "work");
  editor_log_ = JoinPath(dir_, "editor.log");
  letter_file_ = JoinPath(dir_, "letter.txt");
  for (const std::string& d : {packets_, replies_, saved_, work_}) {
    if (!MakeDirectories(d).ok()) Fail("cannot make " + d);
  }
  // The editor puts the prepared text in and dates the file ahead: MultiMail takes a
  // letter whose file did not change within the second as one to cancel.
  const std::string editor = JoinPath(dir_, "editor.sh");
  // The log line is written after the copy step, so once EditorRuns() has gone up the script is
  // past putting the text in. The date is the current second plus 10: at 1000 the file is stamped
  // 1010.
  const std::string script = "#!/bin/sh\ncp " + ShellQuote(letter_file_) +
                             " \"$1\" && touch -d \"@$(( $(date +%s) + 10 ))\" \"$1\"\n"
                             "echo \"$1\" >> " +
                             ShellQuote(editor_log_) + "\n";
  std::error_code ec;
  if (!WriteText(editor, script).ok()) Fail("cannot write the editor script");
  // The reader starts the script by its path, so it needs execute permission, which writing the
  // file does not give.
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all, ec);
  if (!WriteText(JoinPath(home_, ".mmailrc"), MmailRc(home_, editor, console_)).ok())
    Fail("cannot write .mmailrc");
}

MultiMail::~MultiMail() = default;

std::string MultiMail::Screen() const {
  return tmux_ ? tmux_->Screen() : std::string();
}

// The screen is copied into the message now, because it will have moved on by the time a test
// prints the error.
bool MultiMail::Fail(const std::string& what) {
  if (error_.empty()) error_ = what + (tmux_ ? "; the reader's screen:\n" + Screen() : std::string());
  return false;
}

bool MultiMail::WaitScreen(const std::string& text, const std::string& what) {
  if (tmux_ && tmux_->WaitFor(text, kStep)) return true;
  return Fail("waiting for " + what + " (\"" + text + "\")");
}

bool MultiMail::Open(const std::string& packet) {
  if (!error_.empty()) return false;
  // The reader works on a copy in its own packet directory, so the caller's packet file stays as
  // it was.
  const std::string copy = JoinPath(packets_, std::filesystem::path(packet).filename().string());
  auto bytes = ReadWholeFile(packet);
  if (!bytes.ok()) return Fail("cannot read the packet " + packet + ": " + bytes.status().ToString());
  if (Status s = WriteWholeFile(copy, *bytes); !s.ok())
    return Fail("cannot copy the packet to " + copy + ": " + s.ToString());
  // The reader ends by itself should the test be killed before it closes the terminal.
  const std::string latin1 = console_ == ReaderConsole::kLatin1 ? "luit -encoding ISO8859-1 -- " : "";
  // MMAIL is taken out of the environment so that HOME, set to the prepared directory, decides
  // which .mmailrc is read. The timeout of 900 seconds is what ends a reader left behind.
  const std::string command = "cd " + ShellQuote(dir_) + " && env -u MMAIL HOME=" + ShellQuote(home_) +
                              " LC_ALL=C timeout 900 " + latin1 + "mm " + ShellQuote(copy);
  tmux_ = std::make_unique<TmuxSession>(JoinPath(dir_, "tmux.sock"), command, kColumns, kRows);
  if (!tmux_->started()) return Fail("tmux did not start");
  // A reply packet saved earlier for this packet is kept ("Save").
  const bool listed = Await([&] {
    const std::string s = Screen();
    if (Has(s, "Existing replies found")) tmux_->Enter();
    return !ParseAreaList(s).empty();
  });
  return listed || Fail("waiting for the area list of " + packet);
}

std::vector<AreaListRow> MultiMail::AreaList() const {
  return ParseAreaList(Screen());
}

// True only while at least one area row can be parsed, so an area list without rows counts as
// being elsewhere.
bool MultiMail::AtAreaList() const {
  return !ParseAreaList(Screen()).empty();
}

bool MultiMail::GoToArea(const std::string& number) {
  const std::vector<AreaListRow> rows = AreaList();
  std::size_t index = 0;
  while (index < rows.size() && rows[index].number != number) ++index;
  if (index == rows.size()) return Fail("area " + number + " is not in the area list");
  // Home first makes the count independent of where the bar stood. For the third area in the list
  // the index is 2 and the keys are "Home Down Down".
  std::string keys = "Home";
  for (std::size_t i = 0; i < index; ++i) keys += " Down";
  tmux_->Key(keys);
  // The highlighted row is in reverse video.
  const int row = rows[index].row;
  const bool there = Await([&] {
    const std::vector<ScreenRow> screen = tmux_->AttributedScreen();
    if (row >= static_cast<int>(screen.size())) return false;
    // The row must have more than 10 reversed cells, so that a few reversed characters are not
    // taken for the bar.
    int reversed = 0;
    for (bool r : screen[static_cast<std::size_t>(row)].reverse) reversed += r;
    return reversed > 10;
  });
  return there || Fail("moving to area " + number);
}

bool MultiMail::EnterArea(const std::string& number) {
  if (!GoToArea(number)) return false;
  tmux_->Enter();
  return WaitScreen("Msg#  From", "the letter list of area " + number);
}

// Positions count from 1 in the open letter list, so position 3 sends "Home Down Down" and then
// Enter. `count` receives the number of letters once the window shows the wanted position, and is
// left alone on failure.
bool MultiMail::OpenLetter(int position, int* count) {
  std::string keys = "Home";
  for (int i = 1; i < position; ++i) keys += " Down";
  tmux_->Key(keys);
  tmux_->Enter();
  const bool open = Await([&] {
    auto p = ParseLetterPosition(Screen());
    if (!p || p->first != position) return false;
    *count = p->second;
    return true;
  });
  return open || Fail("opening letter " + std::to_string(position));
}

bool MultiMail::SaveArea(const std::string& file_name, int letters) {
  const std::string path = JoinPath(saved_, file_name);
  tmux_->Type("s");
  if (!WaitScreen("Save which?", "the save question")) return false;
  tmux_->Type("a");
  if (!WaitScreen("Save to file:", "the save file name")) return false;
  tmux_->Type(file_name);
  tmux_->Enter();
  // Saved once the prompt is gone, the file holds every letter and stays the same size.
  std::size_t size = 0;
  int same = 0;
  const bool saved = Await([&] {
    if (Has(Screen(), "Save to file:") || !IsRegularFile(path)) return false;
    const std::string text = ReadText(path);
    // Counts looks in a row that found the size unchanged. Sizes of 900, 1800, 1800, 1800 give 0,
    // 0, 1, 2, so the fourth look can succeed.
    same = text.size() == size ? same + 1 : 0;
    size = text.size();
    // A steady size alone could be a pause in the writing, or a file still empty, so the number of
    // parsed letters must match too.
    return same >= 2 && static_cast<int>(ParseSavedLetters(text).letters.size()) == letters;
  });
  return saved || Fail("saving the " + std::to_string(letters) + " letters into " + path);
}

// The return value says whether the flag could be read, not whether it is set. "Pvt" has to be on
// the screen in either case, and reverse video tells a set flag from a clear one; `is_private` is
// untouched when false is returned.
bool MultiMail::PrivateFlagShown(bool* is_private) const {
  for (const ScreenRow& row : tmux_->AttributedScreen()) {
    const std::size_t stat = row.text.find("Stat: ");
    if (stat == std::string::npos) continue;
    const std::size_t pvt = row.text.find("Pvt", stat);
    if (pvt == std::string::npos || pvt >= row.reverse.size()) return false;
    *is_private = row.reverse[pvt];
    return true;
  }
  return false;
}

bool MultiMail::BackToAreaList() {
  for (int tries = 0; tries < 4; ++tries) {
    if (AtAreaList()) return true;
    const std::string before = Screen();
    tmux_->Type("q");
    // Looking again before the screen has changed would send a second "q" for the same window.
    if (!tmux_->WaitUntil([&](const std::string& s) { return s != before; }, kStep)) break;
  }
  return AtAreaList() || Fail("going back to the area list");
}

// Each area with letters is gone through twice: window by window for the private flags, then
// through one saved file for the contents. Areas without letters stay in the result with an empty
// list. Any failure gives nullopt rather than part of a packet.
std::optional<ReaderPacket> MultiMail::ReadAll() {
  if (!error_.empty() || !tmux_) return std::nullopt;
  ReaderPacket packet;
  for (const AreaListRow& r : AreaList())
    packet.areas.push_back({r.number, r.description, r.total, r.subscribed, {}});
  if (packet.areas.empty()) {
    Fail("no area list");
    return std::nullopt;
  }
  for (ReaderArea& area : packet.areas) {
    if (area.total == 0) continue;
    // Each letter's window shows its flags. Opening a letter is also what makes MultiMail
    // read the whole To, From and Subject of a QWKE letter from its text (the list shows
    // the header's until then), so the letters are opened before they are saved.
    std::vector<bool> private_flags;
    const bool visited = VisitLetters(area.number, [&](int k) {
      bool is_private = false;
      // The false from Fail() also ends VisitLetters, which adds no error of its own for it.
      if (!PrivateFlagShown(&is_private)) return Fail("reading the flags of letter " + std::to_string(k));
      private_flags.push_back(is_private);
      return true;
    });
    if (!visited) return std::nullopt;
    // The running number keeps names apart when ReadAll is called again: SaveArea could otherwise
    // find the earlier file and take it for the new one. Area 12 saved second gives
    // "area-12-2.txt".
    const std::string file_name = "area-" + area.number + "-" + std::to_string(++saves_) + ".txt";
    if (!SaveArea(file_name, area.total)) return std::nullopt;
    SavedLetters saved = ParseSavedLetters(ReadText(JoinPath(saved_, file_name)));
    if (!saved.problem.empty()) {
      Fail("the saved letters of area " + area.number + ": " + saved.problem);
      return std::nullopt;
    }
    packet.system = saved.system;
    area.letters = std::move(saved.letters);
    // Flags and letters are joined by position, flag 0 belonging to letter 1, so the windows and
    // the saved file must follow the same order. Both bounds are tested in case the two counts
    // differ.
    for (std::size_t k = 0; k < private_flags.size() && k < area.letters.size(); ++k)
      area.letters[k].is_private = private_flags[k];
    if (!BackToAreaList()) return std::nullopt;
  }
  return packet;
}

// Calls `at_letter` with 1, 2 and so on while that letter's window is open. The callback must
// leave the window open, as the next key goes to it, and should record its own error before
// returning false. On success the letter list is showing, not the area list, so callers still have
// to go back.
bool MultiMail::VisitLetters(const std::string& number, const std::function<bool(int position)>& at_letter) {
  if (!EnterArea(number)) return false;
  int count = 0;
  if (!OpenLetter(1, &count)) return false;
  for (int k = 1; k <= count; ++k) {
    if (!at_letter(k)) return false;
    // Stopping before Enter keeps the last letter's window open for the "q" below.
    if (k == count) break;
    tmux_->Enter();
    const bool next = Await([&] {
      auto p = ParseLetterPosition(Screen());
      return p && p->first == k + 1;
    });
    if (!next) return Fail("moving to letter " + std::to_string(k + 1));
  }
  tmux_->Type("q");
  return WaitScreen("Msg#  From", "the letter list of area " + number);
}

std::optional<std::vector<std::string>> MultiMail::LetterScreens(const std::string& number) {
  if (!error_.empty() || !tmux_) return std::nullopt;
  std::vector<std::string> screens;
  const bool visited = VisitLetters(number, [&](int k) {
    // The window is whole once two looks a moment apart see the same screen.
    std::string shown = Screen();
    const bool drawn = Await([&] {
      std::this_thread::sleep_for(100ms);
      const std::string again = Screen();
      // exchange stores the newer look and returns the older one, so each comparison is between
      // two successive looks at least 100 ms apart. After a mismatch the newer look becomes the
      // base for the next, and `shown` ends up holding the settled screen.
      return std::exchange(shown, again) == again;
    });
    if (!drawn) return Fail("waiting for letter " + std::to_string(k) + " to be drawn");
    screens.push_back(shown);
    return true;
  });
  if (!visited || !BackToAreaList()) return std::nullopt;
  return screens;
}

bool MultiMail::ChangeSubscription(const std::string& number, bool subscribe) {
  if (!error_.empty() || !tmux_ || !GoToArea(number)) return false;
  tmux_->Type(subscribe ? "s" : "u");
  const char mark = subscribe ? '+' : '-';
  // The key counts as taken only when the area's own row shows the new mark. A screen without that
  // row is simply looked at again.
  const bool marked = Await([&] {
    for (const AreaListRow& r : AreaList())
      if (r.number == number) return r.mark == mark;
    return false;
  });
  return marked || Fail(std::string(subscribe ? "subscribing to" : "dropping") + " area " + number);
}

// True or false is the reader's answer; nullopt means that no answer could be obtained or that the
// way back failed.
std::optional<bool> MultiMail::RefusesLetters(const std::string& number) {
  if (!error_.empty() || !tmux_ || !GoToArea(number)) return std::nullopt;
  tmux_->Type("e");
  std::optional<bool> refused;
  const bool told = Await([&] {
    const std::string s = Screen();
    if (Has(s, "Cannot reply there"))
      refused = true;
    else if (HeaderFieldRow(s, "Subj") >= 0 || Has(s, "Addressbook") || Has(s, "Address Book"))
      refused = false;
    return refused.has_value();
  });
  if (!told) {
    Fail("waiting for the answer to E in area " + number);
    return std::nullopt;
  }
  // Enter dismisses the refusal, while Escape abandons the letter that was begun, so asking leaves
  // no reply behind.
  tmux_->Key(*refused ? "Enter" : "Escape");
  // The area list may still be readable around the message, so the message itself must be gone
  // too.
  if (!Await([&] { return AtAreaList() && !Has(Screen(), "Cannot reply there"); })) {
    Fail("leaving the letter of area " + number);
    return std::nullopt;
  }
  return refused;
}

int MultiMail::EditorRuns() const {
  int n = 0;
  for (char c : ReadText(editor_log_)) n += c == '\n';
  return n;
}

// A "*.rep" file wins over a "*.new" file, and the first match is taken, so the reply directory is
// expected to hold the packet of one session. Empty when there is neither.
std::string MultiMail::ReplyPacket() const {
  for (const char* pattern : {"*.rep", "*.new"})
    for (const DirEntry& e : FindFiles(replies_, pattern, EntryKind::kRegularFile))
      return JoinPath(replies_, e.name);
  return "";
}

bool MultiMail::MoveCursorToField(const std::string& field) {
  const int target = HeaderFieldRow(Screen(), field);
  if (target < 0) return Fail("the letter header has no " + field + " field");
  for (int steps = 0; steps < 8; ++steps) {
    const int row = tmux_->CursorRow();
    if (row == target) return true;
    tmux_->Key(row > target ? "Up" : "Down");
    // Reading the row again before the cursor has moved would send a key too many and overshoot.
    // From row 5 to row 3 this sends Up twice, and the third pass finds the target.
    if (!Await([&] { return tmux_->CursorRow() != row; })) break;
  }
  return Fail("moving to the " + field + " field");
}

bool MultiMail::FillHeader(const LetterRequest& request) {
  const std::pair<const char*, const std::string*> fields[] = {
      {"To", &request.to}, {"Addr", &request.address}, {"Subj", &request.subject}};
  for (const auto& [field, value] : fields) {
    // An empty value leaves the field as the reader filled it in, such as the addressee of a
    // reply.
    if (value->empty()) continue;
    if (!MoveCursorToField(field)) return false;
    // The first key typed in a field replaces what it holds.
    tmux_->Type(*value);
    // Only the first 20 characters are looked for, so a value longer than the visible part of the
    // field can still be found.
    const std::string shown = value->substr(0, 20);
    const bool typed = Await([&] {
      const std::string s = Screen();
      const int row = HeaderFieldRow(s, field);
      std::size_t start = 0;
      // Skips one line feed per row to reach the field's own line, so the same text elsewhere on
      // the screen does not count.
      for (int i = 0; i < row && start != std::string::npos; ++i) start = s.find('\n', start) + 1;
      return row >= 0 && s.substr(start, s.find('\n', start) - start).find(shown) != std::string::npos;
    });
    if (!typed) return Fail(std::string("typing the ") + field + " field");
  }
  // Needed even when no subject was typed, because Enter closes the header only from this field.
  if (!MoveCursorToField("Subj")) return false;
  // Enter in the last field ends the header; the form may stay drawn under the question
  // that follows.
  const std::string before = Screen();
  const int runs = EditorRuns();
  tmux_->Enter();
  // The editor script can finish without leaving a visible change, so a new run in its log counts
  // as well.
  return Await([&] { return Screen() != before || EditorRuns() != runs; }) ||
         Fail("closing the letter header");
}

bool MultiMail::Write(const LetterRequest& request) {
  if (!error_.empty() || !tmux_) return false;
  // The text has to be on disk before the letter is begun, because the editor script copies it as
  // soon as the reader starts it.
  if (!WriteText(letter_file_, request.text).ok()) return Fail("cannot write the letter's text");
  const int runs = EditorRuns();
  // The contents are kept rather than the name, because a further reply may change a packet that
  // keeps its name.
  const std::string packet_before = ReadText(ReplyPacket());
  if (!EnterArea(request.area)) return false;
  if (request.kind == LetterKind::kNew) {
    tmux_->Type("e");
  } else {
    int count = 0;
    if (!OpenLetter(request.letter, &count)) return false;
    tmux_->Type(request.kind == LetterKind::kReply ? "r" : "n");
  }
  // The questions come in this order, each only where the area and format ask it: the
  // area of a reply, the header, private or not; then the editor runs.
  bool header_filled = false;
  const auto deadline = std::chrono::steady_clock::now() + kStep;
  while (EditorRuns() == runs) {
    if (std::chrono::steady_clock::now() >= deadline) return Fail("waiting for the editor");
    const std::string s = Screen();
    // Waits for the question to disappear, so that the next pass does not answer it a second time.
    auto answer = [&](const std::string& question, const std::string& key) {
      tmux_->Key(key);
      return Await([&] { return !Has(Screen(), question); });
    };
    if (Has(s, "Cannot reply there") || Has(s, "Netmail is not available")) {
      const std::string why =
          Has(s, "Cannot reply there") ? "Cannot reply there" : "Netmail is not available";
      Fail("the reader refused the letter: " + why);
      tmux_->Enter();
      return false;
    }
    if (Has(s, "Reply goes to area:")) {
      if (!answer("Reply goes to area:", "Enter")) return Fail("choosing the reply's area");
    } else if (!header_filled && HeaderFieldRow(s, "Subj") >= 0) {
      if (!FillHeader(request)) return false;
      // With the form still drawn under the next question, the loop would fill the header again
      // instead of going on to that question.
      header_filled = true;
    } else if (Has(s, "Make letter private?")) {
      if (!answer("Make letter private?", request.make_private ? "y" : "n"))
        return Fail("answering private or not");
    } else {
      std::this_thread::sleep_for(50ms);
    }
  }
  // Saved automatically once the editor is done: the reply packet changes.
  const bool saved = Await([&] {
    const std::string s = Screen();
    // "n" keeps the letter. This pass cannot count as saved, since `s` still holds the question; a
    // later look has to find it gone.
    if (Has(s, "Cancel this letter?")) tmux_->Type("n");
    const std::string now = ReadText(ReplyPacket());
    return !now.empty() && now != packet_before && !Has(s, "Cancel this letter?");
  });
  if (!saved) return Fail("waiting for the reply packet to be saved");
  return BackToAreaList();
}

// Ends the reader with Ctrl-X if it still runs. The packet path is returned even when the reader
// did not end in time, so error_ has to be looked at as well.
std::string MultiMail::Close() {
  if (tmux_ && tmux_->Running()) {
    tmux_->Key("C-x");
    if (!tmux_->WaitForEnd(kStep)) Fail("the reader did not end");
  }
  return ReplyPacket();
}

}  // namespace plim::test
