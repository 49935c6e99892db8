/*
 * Builds each result as a new string, so the views passed in are never modified. Lengths are
 * compared before they are subtracted or are computed signed, because an unsigned difference below
 * zero would wrap to a huge count. Number parsing is left to ParseDecimal, and ProperCase and
 * LastMessageLine build on the simpler helpers here.
 */
#include "common/strings.h"

#include "common/text_convert.h"

namespace plim {

std::string IntToStr(std::int64_t n) {
  return std::to_string(n);
}

std::string CountText(std::int64_t n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

std::int32_t StrToInt(std::string_view s) {
  std::int32_t v = 0;
  return ParseDecimal(s, &v) ? v : 0;
}

std::string ZeroPad(std::int64_t n, std::size_t width) {
  if (width > 20) width = 20;
  return PadLeft(std::to_string(n), '0', width);
}

std::string PadRight(std::string_view s, char ch, std::size_t len) {
  std::string out(s.substr(0, len));
  // After the cut out.size() is at most len, so the difference cannot wrap.
  out.append(len - out.size(), ch);
  return out;
}

std::string PadLeft(std::string_view s, char ch, std::size_t len) {
  std::string out(s);
  if (out.size() < len) out.insert(0, len - out.size(), ch);
  return out;
}

std::string CenterText(std::string_view s, std::size_t width) {
  auto w = static_cast<std::int64_t>(width);
  auto n = static_cast<std::int64_t>(s.size());
  // Both halves round down separately: width 80 and 5 characters give 40 - 2 = 38 on the left and
  // 37 on the right. A text wider than width gives negative pads, which become 0, and is returned
  // whole.
  std::int64_t left = w / 2 - n / 2;
  if (left < 0) left = 0;
  std::int64_t right = w - left - n;
  if (right < 0) right = 0;
  return std::string(static_cast<std::size_t>(left), ' ') + std::string(s) +
         std::string(static_cast<std::size_t>(right), ' ');
}

std::string Replicate(char ch, std::size_t n) {
  return std::string(n, ch);
}

std::string TrimLeft(std::string_view s, char ch) {
  while (!s.empty() && s.front() == ch) s.remove_prefix(1);
  return std::string(s);
}

std::string TrimRight(std::string_view s, char ch) {
  while (!s.empty() && s.back() == ch) s.remove_suffix(1);
  return std::string(s);
}

std::string Trim(std::string_view s, char ch) {
  return TrimLeft(TrimRight(s, ch), ch);
}

std::string TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ProperCase(std::string_view s) {
  std::string out = LowerCase(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    bool raise = i == 0;
    if (i > 0) {
      auto prev = static_cast<unsigned char>(out[i - 1]);
      // out[i - 1] may already have been raised, but capitals start at 0x41, just above this
      // range, so a raised letter never raises the next one.
      raise = prev >= 0x20 && prev <= 0x40 && prev != '\'';
    }
    if (raise && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
  }
  return out;
}

SplitName SplitUserName(std::string_view user_name) {
  SplitName out;
  std::size_t blank = user_name.find(' ');
  if (blank == std::string_view::npos) {
    out.first = std::string(user_name.substr(0, 20));
  } else {
    out.first = std::string(user_name.substr(0, std::min<std::size_t>(blank, 20)));
    // Only the first blank splits: "John Q Public" gives "John" and "Q Public". A blank in last
    // place makes blank + 1 equal the size, which substr accepts as an empty rest.
    out.last = std::string(user_name.substr(blank + 1, 20));
  }
  return out;
}

std::string LastMessageLine(std::string_view text) {
  std::string_view line;
  std::size_t start = 0;
  // A final line without a line end sets end to the size, and start then passes it and stops the
  // loop. "10%\r50%\r\n" yields "10%", "50%" and two empty pieces, so "50%" is kept.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    if (piece.find_first_not_of(" \t") != std::string_view::npos) line = piece;
    start = end + 1;
  }
  std::string out = TrimBlanks(line);
  // Runs after the trimming, so outer tabs are gone and only a tab inside the line turns into '?'.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  if (out.size() > 200) out.resize(200);
  return out;
}

}  // namespace plim
