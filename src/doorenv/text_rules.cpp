/*
 * Cleans and checks short texts and numbers for the start-up readers. The number readers differ in
 * what they strip and which signs they accept, then leave the digit and range checks to
 * DigitsWithSign.
 */
#include "doorenv/text_rules.h"

#include <algorithm>
#include <limits>

#include "common/strings.h"

namespace plim::doorenv {

namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The range is tested after the sign is applied, so "-5" with a minimum of 0 is refused. A sign
// with no digits is refused as empty.
std::optional<std::int64_t> DigitsWithSign(std::string_view t, std::int64_t min, std::int64_t max,
                                           bool allow_plus) {
  bool negative = false;
  if (!t.empty() && (t[0] == '-' || (allow_plus && t[0] == '+'))) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  // Leading zeros count towards the 18, but the sign does not.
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
  return UpperCase(s);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::string ProperCaseName(std::string_view s) {
  return ProperCase(s);
}

void SplitUserName(DoorUser& user) {
  // The plim:: prefix is needed: the function being defined here has the same name and would hide
  // the one that splits the text.
  SplitName parts = plim::SplitUserName(user.user_name);
  user.first_name = std::move(parts.first);
  user.last_name = std::move(parts.last);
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
  // "COM1" is the shortest text that can hold a number. "COM:" also passes this test, but nothing
  // is left once the colon is dropped, so DigitsWithSign refuses it.
  if (t.size() < 4) return std::nullopt;
  std::string_view n = std::string_view(t).substr(3);
  if (!n.empty() && n.back() == ':') n.remove_suffix(1);
  return DigitsWithSign(n, 0, std::numeric_limits<std::int32_t>::max(), /*allow_plus=*/false);
}

std::uint8_t ComPortFromNumber(std::int64_t n) {
  // Negative numbers become 0 as well.
  if (n <= 0) return 0;
  return n > 255 ? 255 : static_cast<std::uint8_t>(n);
}

}  // namespace plim::doorenv
