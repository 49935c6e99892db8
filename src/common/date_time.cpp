/*
 * Converts between calendar dates, day numbers, Unix seconds and packed DOS date-times, and writes
 * them as text. Unix seconds go through a day number to reach a calendar date, while the packed
 * texts unpack first and then write digits in place. Apart from the month name, fields are not
 * range-checked: an impossible day or month is formatted or calculated with as given.
 */
#include "common/date_time.h"

#include <cctype>

namespace plim {

namespace {

// Writes the decimal text of v into out[0, width), padded on the left with `pad`; a longer
// number keeps only its leftmost `width` digits.
void PutField(char* out, unsigned v, std::size_t width, char pad) {
  // Ten digits hold the largest 32-bit value, 4294967295.
  char digits[10];  // least significant first
  std::size_t n = 0;
  // The body runs once even for 0, which therefore yields the digit '0' and not an empty field.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  std::size_t i = 0;
  for (; i + n < width; ++i) out[i] = pad;
  // Takes digits from the most significant end, so 19970 in a width of 4 becomes "1997".
  for (; i < width; ++i) out[i] = digits[--n];
}

std::string Field(unsigned v, std::size_t width, char pad) {
  std::string s(width, pad);
  PutField(s.data(), v, width, pad);
  return s;
}

// Searches the untouched upper-case mask, not the result, so letters already filled in, such as
// those of a month name, are never taken for a code. The two strings have equal length, which
// makes a position in one valid in the other; text running past the end is cut off.
void Place(std::string& result, const std::string& upper_mask, std::string_view code,
           const std::string& text) {
  std::size_t at = upper_mask.find(code);
  if (at == std::string::npos) return;
  for (std::size_t i = 0; i < text.size() && at + i < result.size(); ++i) result[at + i] = text[i];
}

// Floor division, so instants before 1970 fall on the day before.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // C++ division truncates towards zero: -1 / 86400 is 0, which the next line lowers to -1.
  std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::string MonthAbbrev(int month) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (month < 1 || month > 12) return "???";
  return kMonths[month - 1];
}

std::string FormatDate(const DateTimeRec& dt, std::string_view mask) {
  std::string result(mask);
  std::string upper(mask);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  std::string day = Field(dt.day, 2, '0');
  std::string month = Field(dt.month, 2, '0');
  std::string minute = Field(dt.minute, 2, '0');
  std::string second = Field(dt.second, 2, '0');
  std::string year = Field(dt.year, 4, '0');
  std::string hour = Field(dt.hour, 2, ' ');
  std::string name = MonthAbbrev(dt.month);
  // "YY" also matches the start of "YYYY", so one Place call serves both codes once the year text
  // has the right length: "1997" or "97".
  if (upper.find("YYYY") == std::string::npos) year = year.substr(2);

  Place(result, upper, "DD", day);
  Place(result, upper, "YY", year);
  Place(result, upper, "MM", month);
  Place(result, upper, "HH", hour);
  Place(result, upper, "SS", second);
  Place(result, upper, "II", minute);
  Place(result, upper, "NNN", name);
  return result;
}

std::int32_t DateToJulian(int year, int month, int day) {
  std::int64_t y = year, m = month;
  // Counts the year from March, so that a leap day falls at its end and the month lengths follow
  // one formula. For 1970-01-01, y is 1969 and m is 10: 1 + 306 + 1721119 + 25202 + 693960 =
  // 2440588.
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  m -= 3;
  std::int64_t c = y / 100, ya = y % 100;
  return static_cast<std::int32_t>(day + (m * 153 + 2) / 5 + 1721119 + (ya * 1461) / 4 + (c * 146097) / 4);
}

CalendarDate JulianToDate(std::int32_t n) {
  // Undoes DateToJulian, peeling off centuries, then years, then months counted from March. For
  // 2440588, c is 19, y is 69 and m is 10.
  std::int64_t j = (static_cast<std::int64_t>(n) - 1721119) * 4 - 1;
  std::int64_t c = j / 146097;
  std::int64_t d = 4 * ((j % 146097) / 4) + 3;
  std::int64_t y = d / 1461;
  d = ((d % 1461) + 4) / 4;
  d = d * 5 - 3;
  std::int64_t m = d / 153;
  // Months 10 and 11 counted from March are January and February of the next calendar year: 69
  // becomes 70 and m becomes -2, giving month 1 of 1970.
  if (m >= 10) {
    y += 1;
    m -= 12;
  }
  CalendarDate out;
  out.month = static_cast<int>(m + 3);
  out.day = static_cast<int>(((d % 153) + 5) / 5);
  out.year = static_cast<int>(c * 100 + y);
  return out;
}

DateTimeRec UnixToDateTime(std::int32_t t) {
  // Rounding down keeps r within 0..86399 for negative times too: -1 gives day -1 and r 86399,
  // which is 1969-12-31 23:59:59.
  std::int64_t days = FloorDiv(t, 86400);
  std::int64_t r = static_cast<std::int64_t>(t) - days * 86400;
  CalendarDate date = JulianToDate(static_cast<std::int32_t>(days + 2440588));
  DateTimeRec dt;
  dt.year = static_cast<std::uint16_t>(date.year);
  dt.month = static_cast<std::uint16_t>(date.month);
  dt.day = static_cast<std::uint16_t>(date.day);
  dt.hour = static_cast<std::uint16_t>(r / 3600);
  r %= 3600;
  dt.minute = static_cast<std::uint16_t>(r / 60);
  dt.second = static_cast<std::uint16_t>(r % 60);
  return dt;
}

// A zero date word gives month 0 and day 0, which are passed on as they are.
DateTimeRec UnpackDosDateTime(std::uint32_t packed) {
  std::uint16_t date = static_cast<std::uint16_t>(packed >> 16);
  std::uint16_t time = static_cast<std::uint16_t>(packed & 0xFFFF);
  DateTimeRec dt;
  dt.year = static_cast<std::uint16_t>(1980 + (date >> 9));
  dt.month = static_cast<std::uint16_t>((date >> 5) & 0x0F);
  dt.day = static_cast<std::uint16_t>(date & 0x1F);
  dt.hour = static_cast<std::uint16_t>(time >> 11);
  dt.minute = static_cast<std::uint16_t>((time >> 5) & 0x3F);
  dt.second = static_cast<std::uint16_t>((time & 0x1F) * 2);
  return dt;
}

std::uint32_t PackDosDateTime(const DateTimeRec& dt) {
  // Earlier years are stored as 1980, since the field cannot hold a negative offset.
  std::uint32_t year = dt.year >= 1980 ? static_cast<std::uint32_t>(dt.year - 1980) : 0;
  std::uint32_t date = ((year & 0x7F) << 9) | ((dt.month & 0x0Fu) << 5) | (dt.day & 0x1Fu);
  // Seconds are kept in steps of two, so 59 is stored as 29 and unpacks as 58.
  std::uint32_t time = ((dt.hour & 0x1Fu) << 11) | ((dt.minute & 0x3Fu) << 5) | ((dt.second / 2u) & 0x1Fu);
  return (date << 16) | time;
}

// Both texts are built in place: a packer asks for them for every message.
std::string PackedDateText(std::uint32_t packed) {
  DateTimeRec dt = UnpackDosDateTime(packed);
  char year[4];
  PutField(year, dt.year, 4, '0');
  // The template supplies the dashes; only the letters are overwritten.
  std::string text = "MM-DD-YY";
  PutField(&text[0], dt.month, 2, '0');
  PutField(&text[3], dt.day, 2, '0');
  text[6] = year[2];
  text[7] = year[3];
  return text;
}

std::string PackedTimeText(std::uint32_t packed) {
  DateTimeRec dt = UnpackDosDateTime(packed);
  std::string text = "HH:MM:SS";
  PutField(&text[0], dt.hour, 2, '0');
  PutField(&text[3], dt.minute, 2, '0');
  PutField(&text[6], dt.second, 2, '0');
  return text;
}

}  // namespace plim
