#include "msgbase/fido_date_text.h"

#include <cctype>

#include "common/text_convert.h"

namespace plim {
namespace {

std::string Blanked(std::string s) {
  for (char& c : s)
    if (c == ' ') c = '0';
  return s;
}

std::string TwoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// Pads or cuts to exactly n characters.
std::string Fit(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, n));
  out.resize(n, ' ');
  return out;
}

}  // namespace

int FidoMonthNumber(std::string_view name) {
  static constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::string up;
  for (char c : name.substr(0, 3)) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int i = 0; i < 12; ++i)
    if (up == kMonths[i]) return i + 1;
  return 0;
}

std::optional<FidoDateTexts> ParseFidoDateText(std::string_view text) {
  const std::string t = Fit(text, 20);
  std::string day, month, year, time;
  if (t[2] == ' ' && t[10] == ' ') {
    day = t.substr(0, 2), month = TwoDigits(FidoMonthNumber(t.substr(3, 3)));
    year = t.substr(7, 2), time = t.substr(11, 5);
  } else if (t[2] == ' ') {
    day = t.substr(0, 2), month = TwoDigits(FidoMonthNumber(t.substr(3, 3)));
    year = t.substr(7, 2), time = t.substr(10, 5);
  } else if (t[3] == ' ') {
    day = t.substr(4, 2), month = TwoDigits(FidoMonthNumber(t.substr(7, 3)));
    year = t.substr(11, 2), time = t.substr(14, 5);
  } else if (t[2] == '-') {
    day = t.substr(0, 2), month = t.substr(3, 2), year = t.substr(8, 2), time = t.substr(11, 5);
  } else {
    return std::nullopt;
  }
  FidoDateTexts out{Blanked(month + "-" + day + "-" + year), Blanked(time)};
  if (out.date.size() != 8 || out.time.size() != 5) return std::nullopt;
  return out;
}

std::string FidoDateField(std::string_view mm_dd_yy) {
  const std::string s = Fit(mm_dd_yy, 8);
  return s.substr(3, 2) + " " + MonthAbbrev(TextToInt(s.substr(0, 2))) + " " + s.substr(6, 2) + "  ";
}

std::string FidoTimeField(std::string_view hh_mm) { return Fit(hh_mm, 5) + ":00"; }

DateTimeRec DateTimeOfFidoTexts(std::string_view mm_dd_yy, std::string_view hh_mm) {
  const std::string d = Fit(mm_dd_yy, 8);
  const std::string t = Fit(hh_mm, 5);
  int yy = TextToInt(d.substr(6, 2));
  DateTimeRec dt;
  dt.year = static_cast<std::uint16_t>(yy > 79 ? 1900 + yy : 2000 + yy);
  dt.month = static_cast<std::uint16_t>(TextToInt(d.substr(0, 2)));
  dt.day = static_cast<std::uint16_t>(TextToInt(d.substr(3, 2)));
  dt.hour = static_cast<std::uint16_t>(TextToInt(t.substr(0, 2)));
  dt.minute = static_cast<std::uint16_t>(TextToInt(t.substr(3, 2)));
  dt.second = 0;
  return dt;
}

}  // namespace plim
