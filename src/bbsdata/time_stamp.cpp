/*
 * Converts between calendar fields and a 32-bit count of seconds by walking whole years and months
 * from 1970. Both directions use the same leap rule and month table, so a valid date survives the
 * round trip.
 */
#include "bbsdata/time_stamp.h"

namespace plim {

namespace {

constexpr std::uint32_t kDay = 86400;
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeap(int year) {
  return year % 4 == 0;
}
// `month` must be 1..12, since it indexes the table directly.
int MonthDays(int year, int month) {
  return month == 2 && IsLeap(year) ? 29 : kMonthDays[month - 1];
}

}  // namespace

std::uint32_t DateTimeToStamp(const DateTimeRec& dt) {
  std::uint32_t days = 0;
  for (int y = 1970; y < dt.year; ++y) days += IsLeap(y) ? 366 : 365;
  // The bound of 12 keeps an oversized month from reading past the table.
  for (int m = 1; m < dt.month && m <= 12; ++m) days += static_cast<std::uint32_t>(MonthDays(dt.year, m));
  // Day 0 counts as day 1; subtracting 1u from it would wrap.
  if (dt.day > 0) days += dt.day - 1u;
  // 1970-03-01 00:00:00 has 31 + 28 = 59 whole days before it, giving 5097600.
  return days * kDay + dt.hour * 3600u + dt.minute * 60u + dt.second;
}

DateTimeRec StampToDateTime(std::uint32_t stamp) {
  DateTimeRec dt;
  std::uint32_t days = stamp / kDay, rest = stamp % kDay;
  int year = 1970;
  while (days >= static_cast<std::uint32_t>(IsLeap(year) ? 366 : 365)) {
    days -= IsLeap(year) ? 366 : 365;
    ++year;
  }
  int month = 1;
  // Fewer days than the year holds are left here, so the loop stops by month 12. For 59 days in
  // 1970: 59 - 31 = 28, 28 - 28 = 0, so March 1.
  while (days >= static_cast<std::uint32_t>(MonthDays(year, month))) {
    days -= static_cast<std::uint32_t>(MonthDays(year, month));
    ++month;
  }
  dt.year = static_cast<std::uint16_t>(year);
  dt.month = static_cast<std::uint16_t>(month);
  dt.day = static_cast<std::uint16_t>(days + 1);
  dt.hour = static_cast<std::uint16_t>(rest / 3600);
  dt.minute = static_cast<std::uint16_t>(rest % 3600 / 60);
  dt.second = static_cast<std::uint16_t>(rest % 60);
  return dt;
}

std::uint32_t NowStamp(const Clock& clock) {
  WallTime w = clock.Now();
  DateTimeRec dt{static_cast<std::uint16_t>(w.year),   static_cast<std::uint16_t>(w.month),
                 static_cast<std::uint16_t>(w.day),    static_cast<std::uint16_t>(w.hour),
                 static_cast<std::uint16_t>(w.minute), static_cast<std::uint16_t>(w.second)};
  return DateTimeToStamp(dt);
}

}  // namespace plim
