#include "msgbase/fido_date_text.h"

#include <cctype>

#include "common/text_convert.h"

namespace plim {
namespace {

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
  if (name.size() < 3) return 0;
  char up[3];
  for (int i = 0; i < 3; ++i) up[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  for (int i = 0; i < 12; ++i)
    if (std::string_view(up, 3) == kMonths[i]) return i + 1;
  return 0;
}

std::optional<FidoDateTexts> ParseFidoDateText(std::string_view text) {
  // The field padded with blanks to 20 characters; every form takes two characters each of
  // day, month and year and five of time from fixed places, so the texts always come out
  // 8 and 5 characters long. Built in place: the door reads the date of every message.
  char t[20];
  for (std::size_t i = 0; i < sizeof t; ++i) t[i] = i < text.size() ? text[i] : ' ';
  std::size_t day, month, year, time;
  bool month_by_name = true;
  if (t[2] == ' ' && t[10] == ' ') {
    day = 0, month = 3, year = 7, time = 11;
  } else if (t[2] == ' ') {
    day = 0, month = 3, year = 7, time = 10;
  } else if (t[3] == ' ') {
    day = 4, month = 7, year = 11, time = 14;
  } else if (t[2] == '-') {
    day = 0, month = 3, year = 8, time = 11;
    month_by_name = false;
  } else {
    return std::nullopt;
  }
  FidoDateTexts out{"MM-DD-YY", std::string(t + time, 5)};
  if (month_by_name) {
    const int n = FidoMonthNumber(std::string_view(t + month, 3));
    out.date[0] = static_cast<char>('0' + n / 10);
    out.date[1] = static_cast<char>('0' + n % 10);
  } else {
    out.date.replace(0, 2, t + month, 2);
  }
  out.date.replace(3, 2, t + day, 2);
  out.date.replace(6, 2, t + year, 2);
  for (std::string* s : {&out.date, &out.time})
    for (char& c : *s)
      if (c == ' ') c = '0';
  return out;
}

std::string FidoDateField(std::string_view mm_dd_yy) {
  const std::string s = Fit(mm_dd_yy, 8);
  return s.substr(3, 2) + " " + MonthAbbrev(TextToInt(s.substr(0, 2))) + " " + s.substr(6, 2) + "  ";
}

std::string FidoTimeField(std::string_view hh_mm) {
  return Fit(hh_mm, 5) + ":00";
}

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
