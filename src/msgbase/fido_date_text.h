// The date text of a *.MSG header (20 bytes at offset 144) and the date and time texts the
// message base hands out (MM-DD-YY and HH:MM).
//
// Forms recognised when reading, by their separators (columns counted from 1):
//   "DD Mon YY  HH:MM:SS"  column 3 and column 11 blank (the FTS-0001 form; we write it)
//   "DD Mon YY HH:MM"      column 3 blank, column 11 not
//   "Www DD Mon YY HH:MM"  column 3 not blank, column 4 blank (SEAdog)
//   "DD-MM-YYYY HH:MM"     column 3 '-'
// Written: "DD Mon YY" and two blanks at 144, "HH:MM:00" and a NUL at 155.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/date_time.h"

namespace plim {

struct FidoDateTexts {
  std::string date;  // MM-DD-YY
  std::string time;  // HH:MM
  friend bool operator==(const FidoDateTexts&, const FidoDateTexts&) = default;
};

// What a message whose date text fits no form shows.
inline constexpr std::string_view kFidoBadDate = "09-06-89";
inline constexpr std::string_view kFidoBadTime = "19:76";

// `text`: the header's date text up to its first NUL.
std::optional<FidoDateTexts> ParseFidoDateText(std::string_view text);

// 1..12 for the English month abbreviation (any case, first three letters), else 0.
int FidoMonthNumber(std::string_view name);

// The 11 bytes SetDate writes at 144 for an MM-DD-YY text: "DD Mon YY  ".
std::string FidoDateField(std::string_view mm_dd_yy);
// The 8 bytes SetTime writes at 155 (a NUL follows): "HH:MM:00".
std::string FidoTimeField(std::string_view hh_mm);

// The date and time of MM-DD-YY and HH:MM texts, seconds 0; two-digit years above 79 are
// 19xx, the others 20xx.
DateTimeRec DateTimeOfFidoTexts(std::string_view mm_dd_yy, std::string_view hh_mm);

}  // namespace plim
