/*
 * Pins down the date helpers with fixed values: text from masks, month names, day numbers, Unix
 * seconds and packed DOS dates. The tests share nothing but Dt, which builds the records, so they
 * can run in any order. The values lean towards the edges, such as leap days, instants before 1970
 * and fields out of range.
 */
#include "common/date_time.h"

#include <gtest/gtest.h>

namespace plim {
namespace {

// The casts are needed because braces do not allow narrowing an int to 16 bits. Nothing is range
// checked, which lets tests build month 13 or day 123.
DateTimeRec Dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTimeRec{static_cast<std::uint16_t>(y),  static_cast<std::uint16_t>(mo),
                     static_cast<std::uint16_t>(d),  static_cast<std::uint16_t>(h),
                     static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s)};
}

// Minutes are II, since MM is the month. Hours below ten are padded with a space while the other
// numeric fields get a zero, so 9:05:07 gives " 9:05:07".
TEST(FormatDateTest, MasksGiveTheirTexts) {
  struct Case {
    DateTimeRec dt;
    const char* mask;
    const char* want;
  } cases[] = {
      {Dt(1997, 7, 5), "DD NNN YY  ", "05 Jul 97  "},
      {Dt(2003, 12, 31), "DD NNN YY  ", "31 Dec 03  "},
      {Dt(1997, 7, 5, 9, 5, 7), "YYYY-MM-DD HH:II:SS", "1997-07-05  9:05:07"},
      {Dt(1997, 7, 5, 23, 59, 0), "yy/mm/dd hh:ii", "97/07/05 23:59"},  // codes in lower case
      {Dt(2000, 1, 1), "DD-MM-YY", "01-01-00"},
      {Dt(2000, 1, 1), "DD DD", "01 DD"},          // first occurrence only
      {Dt(1997, 7, 5), "Date: DD.", "Date: 05."},  // other text unchanged
      {Dt(1997, 13, 5), "NNN", "???"},
      {Dt(1997, 7, 123), "DD", "12"},  // leftmost digits kept
      {Dt(5, 7, 5), "YYYY", "0005"},
      {Dt(1997, 7, 5), "", ""},
      {Dt(1997, 7, 5), "Y", "Y"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDate(c.dt, c.mask), c.want) << c.mask;
}

TEST(MonthAbbrevTest, NamesAndOutOfRange) {
  EXPECT_EQ(MonthAbbrev(1), "Jan");
  EXPECT_EQ(MonthAbbrev(5), "May");
  EXPECT_EQ(MonthAbbrev(12), "Dec");
  EXPECT_EQ(MonthAbbrev(0), "???");
  EXPECT_EQ(MonthAbbrev(13), "???");
  EXPECT_EQ(MonthAbbrev(-1), "???");
}

TEST(JulianTest, EpochAndRoundTrip) {
  EXPECT_EQ(DateToJulian(1970, 1, 1), 2440588);
  // 2000 is divisible by 400 and has a 29 February; 1900 is divisible by 100 only and has none.
  EXPECT_EQ(DateToJulian(2000, 3, 1) - DateToJulian(2000, 2, 28), 2);  // leap day
  EXPECT_EQ(DateToJulian(1900, 3, 1) - DateToJulian(1900, 2, 28), 1);  // no leap day
  // A step of 37 days is longer than any month, so the samples drift through the days of the month
  // as they cross the two centuries.
  for (std::int32_t n = 2415021; n < 2488070; n += 37) {               // 1900 .. 2100
    CalendarDate d = JulianToDate(n);
    EXPECT_EQ(DateToJulian(d.year, d.month, d.day), n);
  }
  CalendarDate epoch = JulianToDate(2440588);
  EXPECT_EQ(epoch.year, 1970);
  EXPECT_EQ(epoch.month, 1);
  EXPECT_EQ(epoch.day, 1);
}

// 951782400 is 11016 whole days of 86400 seconds and lands on a leap day; 2147483647 is the
// largest value the 32-bit argument can hold.
TEST(UnixToDateTimeTest, KnownInstants) {
  struct Case {
    std::int32_t t;
    DateTimeRec want;
  } cases[] = {
      {0, Dt(1970, 1, 1, 0, 0, 0)},
      {86399, Dt(1970, 1, 1, 23, 59, 59)},
      {86400, Dt(1970, 1, 2, 0, 0, 0)},
      {951782400, Dt(2000, 2, 29, 0, 0, 0)},
      {1000000000, Dt(2001, 9, 9, 1, 46, 40)},
      {2147483647, Dt(2038, 1, 19, 3, 14, 7)},
      // Before 1970 the instant falls on the previous day, not on a negative second.
      {-1, Dt(1969, 12, 31, 23, 59, 59)},
      {-86400, Dt(1969, 12, 31, 0, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(UnixToDateTime(c.t), c.want) << c.t;
}

TEST(DosDateTimeTest, PackUnpackAndTexts) {
  // The date sits in the high 16 bits, so packed values sort by time. Its year counts from 1980,
  // which makes 1997 the 17 expected below; seconds are halved to fit five bits.
  std::uint32_t july = PackDosDateTime(Dt(1997, 7, 5, 9, 5, 0));
  EXPECT_EQ(july >> 16, (17u << 9) | (7u << 5) | 5u);
  EXPECT_EQ(july & 0xFFFF, (9u << 11) | (5u << 5));
  EXPECT_EQ(UnpackDosDateTime(july), Dt(1997, 7, 5, 9, 5, 0));
  EXPECT_EQ(PackedDateText(july), "07-05-97");
  EXPECT_EQ(PackedTimeText(july), "09:05:00");

  std::uint32_t y2k = PackDosDateTime(Dt(2000, 1, 1, 23, 59, 58));
  EXPECT_EQ(PackedDateText(y2k), "01-01-00");
  EXPECT_EQ(PackedTimeText(y2k), "23:59:58");
  EXPECT_EQ(UnpackDosDateTime(y2k), Dt(2000, 1, 1, 23, 59, 58));

  // Odd seconds are stored in two-second units.
  EXPECT_EQ(UnpackDosDateTime(PackDosDateTime(Dt(2010, 6, 15, 12, 30, 45))).second, 44);
  // Zero is the DOS epoch with month and day 0: still 8 characters.
  EXPECT_EQ(PackedDateText(0), "00-00-80");
  EXPECT_EQ(PackedTimeText(0), "00:00:00");
  // With all bits set the month is 15 and the year 1980 + 127; the text must keep its width even
  // for such values.
  EXPECT_EQ(PackedDateText(0xFFFFFFFFu).size(), 8u);
}

}  // namespace
}  // namespace plim
