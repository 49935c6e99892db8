// Splitting texts into lines, as the reader checks read message texts (CR line ends) and
// the reader's files (LF line ends).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plim::test {

// `text` split at each `line_end`; with CR line ends the line feeds are dropped. A last line
// without its end counts; nothing after the last line end does not.
inline std::vector<std::string> SplitLines(std::string_view text, char line_end = '\n') {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == line_end)
      lines.emplace_back();
    else if (!(line_end == '\r' && c == '\n'))
      lines.back() += c;
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace plim::test
