// DateTimeRec and the date texts of message headers and packets: mask formatting
// (FormatDate), month abbreviations, Julian day numbers, Unix timestamps, and the packed
// DOS date-time (high word: date, bits 15-9 year-1980, 8-5 month, 4-0 day; low word: time,
// bits 15-11 hour, 10-5 minute, 4-0 seconds/2) with its fixed MM-DD-YY / HH:MM:SS texts.
// Pure functions: no file, no clock, no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plim {

struct DateTimeRec {
  std::uint16_t year = 0;    // four digits, e.g. 1997
  std::uint16_t month = 0;   // 1..12
  std::uint16_t day = 0;     // 1..31
  std::uint16_t hour = 0;    // 0..23
  std::uint16_t minute = 0;  // 0..59
  std::uint16_t second = 0;  // 0..59
  friend bool operator==(const DateTimeRec&, const DateTimeRec&) = default;
};

// "Jan".."Dec" for 1..12, "???" for any other number.
std::string MonthAbbrev(int month);

// Fills the mask's fields (case-insensitive codes, first occurrence of each only):
// DD day, YYYY or YY year, MM month, HH hour (blank-padded), SS second, II minute,
// NNN month abbreviation. Every other character is copied unchanged.
// FormatDate({1997,7,5,...}, "DD NNN YY  ") == "05 Jul 97  ".
std::string FormatDate(const DateTimeRec& dt, std::string_view mask);

// Day numbers of the proleptic Gregorian calendar; 1970-01-01 is day 2440588.
std::int32_t DateToJulian(int year, int month, int day);
struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
CalendarDate JulianToDate(std::int32_t day_number);

// Seconds since 1970-01-01 00:00:00 (no time zone applied) as a date and time.
DateTimeRec UnixToDateTime(std::int32_t seconds);

// The packed DOS date-time codec.
DateTimeRec UnpackDosDateTime(std::uint32_t packed);
std::uint32_t PackDosDateTime(const DateTimeRec& dt);

// "MM-DD-YY" (two-digit year) and "HH:MM:SS" of a packed DOS date-time; 8 characters.
std::string PackedDateText(std::uint32_t packed);
std::string PackedTimeText(std::uint32_t packed);

}  // namespace plim
