/*
 * Makes the text of the one area file and parses that of the other, working on strings in memory
 * alone and keeping nothing between calls. Going out, an area's settings become a run of letters,
 * and the lines are joined behind the optional alias line. Coming in, the text is cut into lines,
 * each is split into words and matched against the single command form, and the accepted commands
 * are merged by conference while the rest are counted and sampled for the log.
 */
#include "packets/qwke_area_files.h"

#include <unordered_map>

#include "common/char_classes.h"
#include "common/strings.h"

namespace plim {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The first `max` words of the line (a hostile line of a million words costs no more).
std::vector<std::string_view> Words(std::string_view line, std::size_t max) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < line.size() && words.size() < max) {
    while (pos < line.size() && IsBlankChar(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !IsBlankChar(line[pos])) ++pos;
    // Blanks at the end of the line leave pos equal to start; the test keeps them from adding an
    // empty word. The words are views into `line` and live only as long as its text.
    if (pos > start) words.push_back(line.substr(start, pos - start));
  }
  return words;
}

// A conference number: 1 to 5 decimal digits, at most 65535.
bool ParseConference(std::string_view word, std::uint16_t& out) {
  // Five digits give at most 99999, so the sum below cannot overflow; "70000" passes here and is
  // refused by the range test.
  if (word.empty() || word.size() > 5) return false;
  std::uint32_t n = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (n > 0xFFFF) return false;
  out = static_cast<std::uint16_t>(n);
  return true;
}

bool ParseAreaCommand(std::string_view line, QwkeAreaCommand& out) {
  // Four words are asked for, one more than a command has, so that "AREA 3 D x" is seen to be too
  // long and refused.
  const std::vector<std::string_view> words = Words(line, 4);
  if (words.size() != 3 || UpperCase(words[0]) != "AREA" || words[2].size() != 1) return false;
  // This fills out.conference before the letter is checked, so `out` means something only when the
  // result is true.
  if (!ParseConference(words[1], out.conference)) return false;
  switch (words[2][0]) {
    case 'a':
    case 'A':
      out.change = QwkeAreaChange::kAdd;
      out.scan = QwkeScan::kAll;
      return true;
    case 'p':
    case 'P':
      out.change = QwkeAreaChange::kAdd;
      out.scan = QwkeScan::kPersonal;
      return true;
    case 'g':
    case 'G':
      out.change = QwkeAreaChange::kAdd;
      out.scan = QwkeScan::kPersonalAndAll;
      return true;
    case 'd':
    case 'D':
      out.change = QwkeAreaChange::kDrop;
      // A drop has no scan; one fixed value keeps two drops of the same conference equal under
      // operator==.
      out.scan = QwkeScan::kAll;
      return true;
    default:
      return false;
  }
}

std::string Printable(std::string_view line) {
  std::string out(line.substr(0, kQwkeUnknownLineLength));
  for (char& c : out)
    if (IsControlChar(c)) c = '?';
  return out;
}

}  // namespace

std::string QwkeAreaFlags(const QwkeArea& area) {
  std::string flags;
  // The values of QwkeScan are the letters themselves, hence the plain cast.
  if (area.scan) flags += static_cast<char>(*area.scan);
  if (area.uses_aliases) flags += 'H';
  if (area.privacy == QwkePrivacy::kPrivateOnly) flags += 'P';
  if (area.privacy == QwkePrivacy::kPublicOnly) flags += 'O';
  if (area.read_only) flags += 'R';
  if (area.echomail) flags += 'E';
  if (area.gateway == QwkeGateway::kInternet) flags += 'I';
  if (area.gateway == QwkeGateway::kUsenet) flags += 'U';
  return flags;
}

std::string QwkeToReaderText(std::string_view alias, const std::vector<QwkeArea>& areas) {
  std::string out;
  std::size_t cut = 0;
  while (cut < alias.size() && !IsControlChar(alias[cut])) ++cut;
  // Cutting at the first control character keeps a CR or LF in the alias from starting a line of
  // its own.
  const std::string name = TrimBlanks(alias.substr(0, cut));
  if (!name.empty()) {
    out.append("ALIAS ").append(name).append(kLineEnd);
  }
  for (const QwkeArea& a : areas) {
    const std::string flags = QwkeAreaFlags(a);
    out.append("AREA ").append(std::to_string(a.conference));
    if (!flags.empty()) out.append(" ").append(flags);
    out.append(kLineEnd);
  }
  return out;
}

QwkeDoorCommands ParseQwkeToDoor(std::string_view file) {
  QwkeDoorCommands result;
  std::unordered_map<std::uint16_t, std::size_t> index_of;  // conference -> position in areas
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::size_t end = pos;
    while (end < file.size() && file[end] != '\r' && file[end] != '\n') ++end;
    const std::string_view line = file.substr(pos, end - pos);
    // Only one end byte is skipped. After CR LF the next round starts at the LF and finds an empty
    // line, which the test below passes over.
    pos = end + 1;
    if (Words(line, 1).empty()) continue;
    QwkeAreaCommand command;
    if (!ParseAreaCommand(line, command)) {
      ++result.unknown_count;
      if (result.unknown.size() < kQwkeMaxUnknownLines) result.unknown.push_back(Printable(line));
      continue;
    }
    // The position is taken before the push, so it is the new entry's index. "AREA 3 a", "AREA 5
    // p", "AREA 3 D" leave the drop of 3 at index 0 and 5 at index 1.
    const auto [it, inserted] = index_of.emplace(command.conference, result.areas.size());
    if (inserted) {
      result.areas.push_back(command);
    } else {
      result.areas[it->second] = command;
    }
  }
  return result;
}

}  // namespace plim
