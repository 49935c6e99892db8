#include "doorenv/text_rules.h"

#include <algorithm>
#include <limits>

namespace plim::doorenv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::optional<std::int64_t> DigitsWithSign(std::string_view t, std::int64_t min, std::int64_t max,
                                           bool allow_plus) {
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || (allow_plus && t[0] == '+'))) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || t.size() > 18) return std::nullopt;  // 18 digits never overflow int64
  std::int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  if (v < min || v > max) return std::nullopt;
  return v;
}

}  // namespace

std::string Cut(std::string_view s, std::size_t length) {
  return std::string(s.substr(0, std::min(length, s.size())));
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::string ProperCaseName(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i == 0) {
      out[i] = Upper(out[i]);
      continue;
    }
    unsigned char prev = static_cast<unsigned char>(out[i - 1]);
    if (prev >= 0x20 && prev <= 0x40 && prev != '\'') out[i] = Upper(out[i]);
  }
  return out;
}

void SplitUserName(DoorUser& user) {
  std::size_t blank = user.user_name.find(' ');
  if (blank == std::string::npos) {
    user.first_name = Cut(user.user_name, 20);
    user.last_name.clear();
  } else {
    user.first_name = Cut(std::string_view(user.user_name).substr(0, blank), 20);
    user.last_name = Cut(std::string_view(user.user_name).substr(blank + 1), 20);
  }
}

std::optional<std::int64_t> ReadFieldNumber(std::string_view text, std::int64_t min, std::int64_t max) {
  std::string t = TrimBlanks(text);
  return DigitsWithSign(t, min, max, /*allow_plus=*/true);
}

std::optional<std::int64_t> ReadPlainNumber(std::string_view text, std::int64_t min, std::int64_t max) {
  return DigitsWithSign(text, min, max, /*allow_plus=*/false);
}

std::optional<std::int64_t> ReadComPortNumber(std::string_view text) {
  std::string t = TrimBlanks(text);
  if (t.size() < 4) return std::nullopt;
  std::string_view n = std::string_view(t).substr(3);
  if (!n.empty() && n.back() == ':') n.remove_suffix(1);
  return DigitsWithSign(n, 0, std::numeric_limits<std::int32_t>::max(), /*allow_plus=*/false);
}

std::uint8_t ComPortFromNumber(std::int64_t n) {
  if (n <= 0) return 0;
  return n > 255 ? 255 : static_cast<std::uint8_t>(n);
}

}  // namespace plim::doorenv
