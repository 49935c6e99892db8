#include "doorenv/drop_file_lines.h"

#include "doorenv/text_rules.h"

namespace plim {

namespace {

constexpr std::size_t kDigestLine = 14;
constexpr std::size_t kDigestSize = 16;

bool IsLevel(const std::optional<std::string>& line) {
  return line && doorenv::ReadFieldNumber(*line, 0, 65535).has_value();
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
  if (!IsLevel(after.Line(1)) || IsLevel(naive.Line(kDigestLine + 1))) return naive;
  std::vector<std::string> lines(naive.lines_.begin(), naive.lines_.begin() + (kDigestLine - 1));
  lines.emplace_back(digest);
  lines.insert(lines.end(), after.lines_.begin(), after.lines_.end());
  return DropFileLines(std::move(lines));
}

std::optional<std::string> DropFileLines::Line(std::size_t n) const {
  if (n == 0 || n > lines_.size()) return std::nullopt;
  return lines_[n - 1];
}

}  // namespace plim
