/*
 * Puts over-long header values at the top of a message text and takes such lines off the top of a
 * reply. The writing side builds a block of lines to set before the text, or nothing when every
 * value fits. The reading side walks the text line by line from the start, storing values until a
 * line is no header line, and hands back what follows as the text.
 */
#include "packets/qwke_long_headers.h"

#include "common/char_classes.h"
#include "common/strings.h"

namespace plim {

namespace {

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n' || c == kQwkLineEnd;
}

void AddLongLine(std::string& out, std::string_view key, std::string_view value, std::string_view line_end) {
  // A value of exactly 25 characters fits the header block and gets no line.
  if (value.size() <= kQwkHeaderFieldLength) return;
  out.append(key);
  for (char c : value)
    out.push_back(IsControlChar(c) || line_end.find(c) != std::string_view::npos ? '?' : c);
  out.append(line_end);
}

// The line at `pos` (without its end) and the position after its end.
std::string_view LineAt(std::string_view text, std::size_t pos, std::size_t& next) {
  std::size_t end = pos;
  while (end < text.size() && !IsLineEnd(text[end])) ++end;
  next = end;
  if (next < text.size()) {
    // CR LF must count as one end: a leftover LF would look like the blank line after the headers
    // and stop the reading before a second header line.
    const bool crlf = text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n';
    next += crlf ? 2 : 1;
  }
  return text.substr(pos, end - pos);
}

// The field a header line sets, and its value; nullptr for any other line.
std::optional<std::string>* HeaderField(std::string_view line, QwkeReplyHeaders& h, std::string_view& value) {
  if (!line.empty() && line.front() == '@') line.remove_prefix(1);
  const std::size_t colon = line.find(':');
  // 7 is the length of "SUBJECT", the longest key, so a colon further along cannot end a key.
  if (colon == std::string_view::npos || colon > 7) return nullptr;
  const std::string key = UpperCase(line.substr(0, colon));
  value = line.substr(colon + 1);
  if (key == "TO") return &h.to;
  if (key == "FROM") return &h.from;
  if (key == "SUBJECT") return &h.subject;
  return nullptr;
}

bool IsBlankLine(std::string_view line) {
  for (char c : line)
    if (!IsBlankChar(c)) return false;
  return true;
}

// Blanks around the value and control characters removed, cut to kQwkeMaxHeaderValue.
std::string CleanValue(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size() && IsBlankChar(value[i])) ++i;
  std::string out;
  // The limit counts characters kept, not read. Blanks at the end go after the cut, so a value cut
  // just behind a blank does not end in one.
  for (; i < value.size() && out.size() < kQwkeMaxHeaderValue; ++i)
    if (!IsControlChar(value[i])) out.push_back(value[i]);
  while (!out.empty() && IsBlankChar(out.back())) out.pop_back();
  return out;
}

}  // namespace

std::string QwkeLongHeaderLines(std::string_view to, std::string_view from, std::string_view subject,
                                std::string_view line_end) {
  std::string out;
  AddLongLine(out, "To: ", to, line_end);
  AddLongLine(out, "From: ", from, line_end);
  AddLongLine(out, "Subject: ", subject, line_end);
  if (!out.empty()) out.append(line_end);
  return out;
}

QwkeReplyHeaders TakeQwkeReplyHeaders(std::string_view text) {
  QwkeReplyHeaders h;
  std::size_t pos = 0;
  bool found = false;
  while (pos < text.size()) {
    std::size_t next = 0;
    const std::string_view line = LineAt(text, pos, next);
    std::string_view value;
    std::optional<std::string>* field = HeaderField(line, h, value);
    if (field == nullptr) {
      // A blank line is dropped only behind header lines; a reply that merely starts with one
      // keeps it.
      if (found && IsBlankLine(line)) pos = next;
      break;
    }
    found = true;
    std::string clean = CleanValue(value);
    // "To: Ann" followed by "To:" keeps Ann, yet both lines leave the text, as pos moves on either
    // way.
    if (!clean.empty()) *field = std::move(clean);
    pos = next;
  }
  h.text = std::string(text.substr(pos));
  return h;
}

}  // namespace plim
