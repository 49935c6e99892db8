/*
 * Shows a text file page by page and turns its inline colour codes into colour changes. The file
 * is read whole, split into lines, expanded and stored in a page buffer; from then on the pager
 * works only with line numbers, so each key is arithmetic on the index of the next line. The
 * buffer hides whether its lines are on disk or in memory, and its destructor cleans up when the
 * display returns.
 */
#include "session/text_display.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/strings.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "session/macros.h"
#include "session/max_window.h"

namespace plim {
namespace {

// A colour code is "{" one or two digits "}" with a value of 0..31.
bool ColourCode(std::string_view group, int* colour) {
  // The size counts both braces, so "{7}" and "{15}" pass.
  if (group.size() < 3 || group.size() > 4 || group.front() != '{' || group.back() != '}') return false;
  int n = 0;
  for (char c : group.substr(1, group.size() - 2)) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  // Codes 16 to 31 fold onto 0 to 15, so {17} gives 1; {32} is refused and the caller writes it
  // out as text.
  if (n > 31) return false;
  *colour = n & 0x0F;
  return true;
}

// The lines of a shown file, kept in the page buffer file while the file is shown. When the
// buffer cannot be written (a read-only directory) the lines stay in memory instead.
class PageBuffer {
 public:
  PageBuffer(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {
    // If this fails, file_ stays closed; whether it is open is what selects disk or memory in the
    // other methods.
    auto f = fs_.Create(path_, true);
    if (f.ok()) file_ = std::move(*f);
  }
  ~PageBuffer() { Remove(); }
  // A copy would remove the same buffer file a second time, under the other object.
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  void Add(std::string_view line) {
    // 255 characters is the most the one length byte can describe; the cut applies to lines kept
    // in memory too.
    line = line.substr(0, kPageRecordSize - 1);
    if (file_.is_open()) {
      std::uint8_t record[kPageRecordSize] = {};
      record[0] = static_cast<std::uint8_t>(line.size());
      std::copy(line.begin(), line.end(), record + 1);
      if (file_.WriteAt(static_cast<std::uint64_t>(count_) * kPageRecordSize, record, sizeof record).ok()) {
        ++count_;
        return;
      }
      // The buffer file failed: keep this and every later line in memory.
      MoveToMemory();
    }
    // Also reached right after a failed write, so the failed line lands behind the ones copied
    // back and keeps its number.
    memory_.emplace_back(line);
    ++count_;
  }

  int count() const { return count_; }

  std::string Line(int index) const {
    // The index is not checked here: it must be from 0 to count() - 1.
    if (!file_.is_open()) return memory_[static_cast<std::size_t>(index)];
    std::uint8_t record[kPageRecordSize] = {};
    auto got = file_.ReadAt(static_cast<std::uint64_t>(index) * kPageRecordSize, record, sizeof record);
    if (!got.ok() || *got == 0) return {};
    // After a short read, only the bytes that arrived behind the length byte count.
    const std::size_t len = std::min<std::size_t>(record[0], *got - 1);
    return std::string(reinterpret_cast<const char*>(record + 1), len);
  }

  void Remove() {
    if (file_.is_open()) {
      file_.Close();
      (void)fs_.RemoveFile(path_);
    }
  }

 private:
  void MoveToMemory() {
    // Line must still read from the file here; Remove closes it and so switches Line over to
    // memory_.
    for (int i = 0; i < count_; ++i) memory_.push_back(Line(i));
    Remove();
  }

  FileSystem& fs_;
  std::string path_;
  File file_;
  std::vector<std::string> memory_;
  int count_ = 0;
};

std::vector<std::string> SplitLines(const Bytes& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::uint8_t b : bytes) {
    if (b == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      // A moved-from string has no specified content, so it is cleared before reuse.
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Keeps a last line that has no line feed, while "a\n" still gives one line and not two. Blank
  // lines inside the text are kept.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

void WriteWithColourCodes(DoorIo& io, std::string_view s, bool newline) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '{') {
      io.OutChar(s[i]);
      ++i;
      continue;
    }
    const std::size_t close = s.find('}', i);
    if (close == std::string_view::npos) break;  // an unclosed group ends the text
    // The group runs to the first closing brace, so "{a{15}" is one group, no colour code, and is
    // written as text.
    const std::string_view group = s.substr(i, close - i + 1);
    int colour = 0;
    if (ColourCode(group, &colour)) {
      io.SetForeground(colour);
    } else {
      io.OutText(group);
    }
    i = close + 1;
  }
  if (newline) io.OutLine("");
}

int PagerLines(const DoorUser& user) {
  // 24 rows give 20 lines and 50 give 46; the floor of 5 applies from 9 rows down.
  return std::max(5, kPagerLines + user.screen_rows - 25);
}

std::string PageBufferName(int node) {
  return "text" + IntToStr(node) + ".dat";
}

void DisplayTextFile(DoorIo& io, const NodeControl& node, const std::string& host_path) {
  DoorUser& user = io.user();
  const Emulation emulation = user.emulation;
  const bool max = emulation == Emulation::kMax;
  if (emulation == Emulation::kRip) io.RipResetScreen();
  if (!max) io.ClearScreen();

  FileSystem& fs = io.file_system();
  const std::string path = fs.ResolveCase(host_path);
  // A directory counts as not found and is never read.
  auto content = fs.IsRegularFile(path) ? fs.ReadWholeFile(path) : Result<Bytes>(Status::NotFound(path));
  if (!content.ok()) {
    io.ErrorLog("Text File Not Found: " + host_path, 6, false);
    return;
  }
  if (!user.local_mode &&
      (emulation == Emulation::kAvatar || emulation == Emulation::kRip || emulation == Emulation::kMax)) {
    const std::string shown = "Displaying Text File: " + ExpandMacros(BaseName(path), io, node);
    io.WriteLocalAt(2, user.screen_rows - 1, 0x0F, PadRight(shown, ' ', 78));
  }
  if (max) io.SendRemote(MaxWindowSetup());

  // The node number keeps nodes showing files from the same directory off each other's buffer.
  PageBuffer buffer(fs, JoinPath(DirName(path), PageBufferName(user.node)));
  for (std::string line : SplitLines(*content)) {
    std::replace(line.begin(), line.end(), '\x0C', ' ');
    buffer.Add(ExpandMacros(line, io, node));
  }

  const int count = buffer.count();
  const int page_lines = PagerLines(user);
  int next = 0;   // index of the next line to show
  int shown = 0;  // lines on the current page
  int y = 38;     // MAX: pixel row of the last line
  while (next < count) {
    const std::string line = buffer.Line(next++);
    if (max) {
      // Advanced before drawing, so a page's first line is at 52.
      y += 14;
      io.SendRemote(MaxTextLine(y, line));
    } else {
      io.SetColor(io.colours().pager_fg, 0);
      WriteWithColourCodes(io, line, true);
    }
    ++shown;
    // The menu comes when the page is full or the file ends, so a short last page also waits for a
    // key. An empty file shows no menu.
    if (shown < page_lines && next < count) continue;

    if (max) {
      io.SendRemote(MaxWindowRow(23));
    } else {
      io.SetColor(7, 0);
      io.HorizontalRule(1, 0, 79);
      io.MenuItem('Q', "uit");
      io.MenuItem('T', "op");
      io.MenuItem('B', "ottom");
      io.MenuItem('P', "revious");
      io.MenuItem('M', "ore");
    }
    char key = 0;
    for (;;) {
      key = static_cast<char>(UpperCase(std::string(1, io.GetKey()))[0]);
      if (key == '\x1b') key = 'Q';
      // Enter and M need no step of their own: next already points behind this page, and at the
      // end of the file that ends the loop.
      if (key == '\r' || key == 'B' || key == 'M' || key == 'P' || key == 'Q' || key == 'T') break;
    }
    if (key == 'Q') return;  // the buffer is removed on the way out
    if (key == 'T') next = 0;
    if (key == 'B') next = std::max(count - page_lines, 0);
    // next is already past the current page, so the previous one starts two pages back. With 21
    // lines a page, 42 gives 0; at the end of a 50-line file, 50 gives 8.
    if (key == 'P') next = std::max(next - 2 * page_lines, 0);
    shown = 0;
    // When nothing is left, the last page stays on the screen.
    if (next < count) {
      if (max) {
        io.SendRemote(MaxWindowRow(22));
        io.SendRemote(MaxWindowRow(5));
        y = 38;
      } else {
        io.ClearScreen();
      }
    }
  }
}

}  // namespace plim
