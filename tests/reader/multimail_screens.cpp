/*
 * Turns captured reader screens and a saved-letters file into rows, positions and letters by plain
 * text matching. The screen parsers find a fixed mark, such as the column headings or the form's
 * frame, and work from where it stands; they keep no state between calls. The saved-file parser
 * walks the lines once, from rule to rule. A mismatch comes back as an empty list, nullopt, -1 or
 * a filled problem field.
 */
#include "reader/multimail_screens.h"

#include <cctype>
#include <regex>

#include "common/strings.h"
#include "reader/text_lines.h"

namespace plim::test {

namespace {

// True for a label wholly of digits or wholly of capitals: "12" and "PERS" pass, "A1" and a frame
// line's "qqqq" do not. ParseAreaList ends the list at the first line refused here.
bool IsAreaLabel(const std::string& s) {
  if (s.empty()) return false;
  bool digits = true, capitals = true;
  for (unsigned char c : s) {
    digits = digits && std::isdigit(c);
    capitals = capitals && std::isupper(c);
  }
  return digits || capitals;
}

bool IsCount(const std::string& s) {
  if (s == ".") return true;
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

std::string FirstWord(const std::string& s) {
  const std::size_t start = s.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  // Without a later blank, find gives npos and substr takes the rest.
  return s.substr(start, s.find(' ', start) - start);
}

const std::string kLetterRule(72, '=');
const std::string kHeaderRule(72, '-');

}  // namespace

std::vector<AreaListRow> ParseAreaList(const std::string& screen) {
  std::vector<AreaListRow> rows;
  const std::vector<std::string> lines = SplitLines(screen);
  for (std::size_t h = 0; h < lines.size(); ++h) {
    const std::string& head = lines[h];
    const std::size_t area_col = head.find("Area#");
    const std::size_t desc_col = head.find("Description");
    const std::size_t total_col = head.find("Total");
    // Requiring area_col of at least 2 keeps the flag column, area_col - 2, from wrapping below
    // zero.
    if (area_col == std::string::npos || desc_col == std::string::npos || total_col == std::string::npos ||
        area_col < 2 || desc_col < area_col || total_col < desc_col)
      continue;
    // Under the heading: the flag column two before "Area#", the number right-aligned
    // under it, the description, the counts right-aligned under their headings.
    for (std::size_t i = h + 1; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      // A line longer than total_col also covers the flag, number and description columns read
      // below.
      if (l.size() <= total_col) break;
      AreaListRow r;
      r.number = Trim(l.substr(area_col - 1, desc_col - area_col + 1));
      const std::string total = FirstWord(l.substr(total_col));
      if (!IsAreaLabel(r.number) || !IsCount(total)) break;
      r.mark = l[area_col - 2];
      r.subscribed = r.mark == '*';
      r.description = TrimRight(l.substr(desc_col, total_col - desc_col));
      r.total = total == "." ? 0 : std::stoi(total);
      r.row = static_cast<int>(i);
      rows.push_back(r);
    }
    break;
  }
  return rows;
}

std::optional<std::pair<int, int>> ParseLetterPosition(const std::string& screen) {
  // The number right after "Msg#:" is skipped: "12 (3 of 10)" gives 3 and 10.
  static const std::regex position(R"(Msg#: \S+ \((\d+) of (\d+)\))");
  std::smatch m;
  if (!std::regex_search(screen, m, position)) return std::nullopt;
  return std::make_pair(std::stoi(m[1]), std::stoi(m[2]));
}

// The field goes into the pattern unescaped, so it must be a plain word.
int HeaderFieldRow(const std::string& screen, const std::string& field) {
  // The form's rows begin at its frame ("x"); the letter window's own header has none.
  const std::regex row("x +" + field + ": ");
  const std::vector<std::string> lines = SplitLines(screen);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (std::regex_search(lines[i], row)) return static_cast<int>(i);
  return -1;
}

SavedLetters ParseSavedLetters(const std::string& saved) {
  SavedLetters out;
  const std::vector<std::string> lines = SplitLines(saved);
  std::size_t i = 0;
  while (i < lines.size()) {
    // The text loop below stops at a rule or at the end, so this can fail only on the first line.
    if (lines[i] != kLetterRule) {
      out.problem = "line " + std::to_string(i + 1) + " should begin a letter: " + lines[i];
      return out;
    }
    ReaderLetter letter;
    for (++i; i < lines.size() && lines[i] != kHeaderRule; ++i) {
      // Splitting at the first ": " keeps later ones in the value: "Subj: Re: one" gives "Re:
      // one".
      const std::size_t colon = lines[i].find(": ");
      if (colon == std::string::npos) continue;
      const std::string key = Trim(lines[i].substr(0, colon));
      const std::string value = lines[i].substr(colon + 2);
      if (key == "System")
        out.system = value;
      else if (key == "Area")
        letter.area = value;
      else if (key == "From")
        letter.from = value;
      else if (key == "To")
        letter.to = value;
      else if (key == "Subj")
        letter.subject = value;
    }
    if (i == lines.size()) {
      out.problem = "a letter's header has no end";
      return out;
    }
    // Only a full '=' rule ends the text, so a '-' rule inside it stays text.
    for (++i; i < lines.size() && lines[i] != kLetterRule; ++i) letter.lines.push_back(lines[i]);
    while (!letter.lines.empty() && letter.lines.back().empty()) letter.lines.pop_back();
    out.letters.push_back(std::move(letter));
  }
  return out;
}

}  // namespace plim::test
