#include "doorenv/drop_file_lines.h"

#include "doorenv/text_rules.h"

namespace plim {

namespace {

constexpr std::size_t kDigestLine = 14;
constexpr std::size_t kDigestSize = 16;

bool IsLevel(const std::optional<std::string>& line) {
  return line && doorenv::ReadFieldNumber(*line, 0, 65535).has_value();
}

// How well the fields after the password fit: one point for each of 15 (level), 16
// (calls), 18 (seconds left) and 19 (minutes left) that reads as a number, and for each of
// 17 (a date) and 20 (the graphics letters) that does not.
int FieldsFitAfterDigest(const DropFileLines& f) {
  auto number = [&](std::size_t line) {
    auto text = f.Line(line);
    return text && doorenv::ReadFieldNumber(*text, -0x7FFFFFFF, 0x7FFFFFFF).has_value();
  };
  int n = 0;
  for (std::size_t line : {15, 16, 18, 19}) n += number(line) ? 1 : 0;
  for (std::size_t line : {17, 20}) n += f.Line(line) && !number(line) ? 1 : 0;
  return n;
}

// Offset of the first byte of line n (1-based), or npos when the file has fewer line ends.
std::size_t LineStart(std::string_view content, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t line = 1; line < n; ++line) {
    std::size_t lf = content.find('\n', pos);
    if (lf == std::string_view::npos) return std::string_view::npos;
    pos = lf + 1;
  }
  return pos;
}

}  // namespace

DropFileLines DropFileLines::Split(std::string_view content) {
  while (!content.empty() && content.back() == '\x1a') content.remove_suffix(1);
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t lf = content.find('\n', pos);
    std::size_t end = lf == std::string_view::npos ? content.size() : lf;
    std::string_view line = content.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (lf == std::string_view::npos) break;
    pos = lf + 1;
  }
  return DropFileLines(std::move(lines));
}

DropFileLines DropFileLines::SplitDoorSys(std::string_view content) {
  DropFileLines naive = Split(content);
  std::size_t p = LineStart(content, kDigestLine);
  if (p == std::string_view::npos || p + kDigestSize >= content.size()) return naive;
  std::string_view digest = content.substr(p, kDigestSize);
  if (digest.find('\n') == std::string_view::npos) return naive;
  std::size_t rest = p + kDigestSize;
  if (content[rest] == '\n') {
    rest += 1;
  } else if (content[rest] == '\r' && rest + 1 < content.size() && content[rest + 1] == '\n') {
    rest += 2;
  } else {
    return naive;
  }
  DropFileLines after = Split(content.substr(rest));
  if (!IsLevel(after.Line(1))) return naive;
  std::vector<std::string> lines(naive.lines_.begin(), naive.lines_.begin() + (kDigestLine - 1));
  lines.emplace_back(digest);
  lines.insert(lines.end(), after.lines_.begin(), after.lines_.end());
  DropFileLines with_digest(std::move(lines));
  // The digest's tail after its last LF can itself read as a number ("...\n123"), so the
  // naive line 15 is no proof; the fields after it decide, and a tie keeps the naive split.
  return FieldsFitAfterDigest(with_digest) > FieldsFitAfterDigest(naive) ? with_digest : naive;
}

std::optional<std::string> DropFileLines::Line(std::size_t n) const {
  if (n == 0 || n > lines_.size()) return std::nullopt;
  return lines_[n - 1];
}

}  // namespace plim
