#include "doorenv/drop_file_lines.h"

#include "doorenv/text_rules.h"

namespace plim {

namespace {

constexpr std::size_t kPasswordLine = 14;

bool IsNumber(const std::optional<std::string>& line) {
  return line && doorenv::ReadFieldNumber(*line, -0x7FFFFFFF, 0x7FFFFFFF).has_value();
}

// A date as DOOR.SYS writes the last call: digits with "/", "-" or "." between them.
bool LooksLikeDate(const std::optional<std::string>& line) {
  if (!line) return true;
  const std::string t = TrimBlanks(*line);
  bool digit = false, separator = false;
  for (char c : t) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c == '/' || c == '-' || c == '.')
      separator = true;
    else
      return false;
  }
  return digit && separator;
}

// Whether the lines after the password read as DOOR.SYS has them: 15 a security level,
// 16 (calls), 18 (seconds left) and 19 (minutes left) numbers, 17 the last call's date,
// 20 (the graphics letters) not a number. Lines the file does not have fit.
bool FieldsFitAfterPassword(const DropFileLines& f) {
  if (auto level = f.Line(15); level && !doorenv::ReadFieldNumber(*level, 0, 65535)) return false;
  for (std::size_t line : {16, 18, 19})
    if (f.Line(line) && !IsNumber(f.Line(line))) return false;
  return LooksLikeDate(f.Line(17)) && !IsNumber(f.Line(20));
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

DropFileLines DropFileLines::WithPassword(const DropFileLines& naive, std::string_view password,
                                          const DropFileLines& after) {
  std::vector<std::string> lines(naive.lines_.begin(), naive.lines_.begin() + (kPasswordLine - 1));
  lines.emplace_back(password);
  lines.insert(lines.end(), after.lines_.begin(), after.lines_.end());
  return DropFileLines(std::move(lines));
}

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
  if (FieldsFitAfterPassword(naive)) return naive;
  const std::size_t p = LineStart(content, kPasswordLine);
  if (p == std::string_view::npos) return naive;
  // Line 14 may run past any of the LF bytes that follow its start (a raw digest, plus
  // whatever bytes of the BBS's user record come before a NUL): it ends at the first of
  // them after which the following fields read as they must.
  for (std::size_t lf = content.find('\n', p); lf != std::string_view::npos;
       lf = content.find('\n', lf + 1)) {
    std::string_view password = content.substr(p, lf - p);
    if (!password.empty() && password.back() == '\r') password.remove_suffix(1);
    const std::string_view rest = content.substr(lf + 1);
    // Only lines 15-20 decide, so only they are split for each try; all six must be there
    // (near the end of the file, missing lines would fit anything).
    DropFileLines trial = WithPassword(naive, password, Split(rest.substr(0, LineStart(rest, 7))));
    if (trial.count() < 20 || !FieldsFitAfterPassword(trial)) continue;
    return WithPassword(naive, password, Split(rest));
  }
  return naive;
}

std::optional<std::string> DropFileLines::Line(std::size_t n) const {
  if (n == 0 || n > lines_.size()) return std::nullopt;
  return lines_[n - 1];
}

}  // namespace plim
