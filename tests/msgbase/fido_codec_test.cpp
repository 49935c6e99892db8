// The byte-level pieces of the *.MSG base: header codec, date texts, address kludges and
// message file names.
#include <gtest/gtest.h>

#include "msgbase/fido_date_text.h"
#include "msgbase/fido_header.h"
#include "msgbase/fido_kludge.h"
#include "msgbase/fido_number_map.h"

namespace plim {
namespace {

// Each word holds two different bytes that no other word here shares, so a swapped field or a
// wrong byte order shows up as a mismatch.
TEST(FidoHeaderTest, EncodesEveryFieldAtItsOffsetDateWordFirst) {
  FidoHeader h;
  h.from = "From";
  h.to = "To";
  h.subject = "Subj";
  h.date_text = "05 Jul 97  14:30:00";
  h.times_read = 0x0102;
  h.dest_node = 0x0304;
  h.orig_node = 0x0506;
  h.cost = 0x0708;
  h.orig_net = 0x090A;
  h.dest_net = 0x0B0C;
  h.written = FidoStampOf(DateTimeRec{1997, 7, 5, 14, 30, 0});
  h.arrived = FidoStampOf(DateTimeRec{2024, 2, 29, 23, 59, 58});
  h.reply_to = 0x1112;
  h.attribute = 0x1314;
  h.next_reply = 0x1516;
  Bytes b = EncodeFidoHeader(h);
  ASSERT_EQ(b.size(), fido::kHeaderSize);
  // The explicit length 5 keeps the NUL in the expected string; built from the bare literal it
  // would stop after "From" and the terminator would go unchecked.
  EXPECT_EQ(std::string(b.begin(), b.begin() + 5), std::string("From\0", 5));
  EXPECT_EQ(b[36], 'T');
  EXPECT_EQ(b[72], 'S');
  EXPECT_EQ(std::string(b.begin() + 144, b.begin() + 163), "05 Jul 97  14:30:00");
  EXPECT_EQ(b[163], 0);
  // The node words run destination first (166, 168) but the net words run origin first (172, 174).
  // The gap from 176 to 183 holds the two stamps checked below.
  const std::pair<std::size_t, std::uint16_t> words[] = {{164, 0x0102}, {166, 0x0304}, {168, 0x0506},
                                                         {170, 0x0708}, {172, 0x090A}, {174, 0x0B0C},
                                                         {184, 0x1112}, {186, 0x1314}, {188, 0x1516}};
  for (auto [off, v] : words) EXPECT_EQ(LoadU16(&b[off]), v) << off;
  // 5 July 1997: date word ((97-80)<<9 | 7<<5 | 5) at 176, time word (14<<11 | 30<<5) at 178.
  EXPECT_EQ(LoadU16(&b[176]), (17 << 9) | (7 << 5) | 5);
  EXPECT_EQ(LoadU16(&b[178]), (14 << 11) | (30 << 5));
  EXPECT_EQ(LoadU16(&b[180]), (44 << 9) | (2 << 5) | 29);
  // DOS time counts seconds in steps of two, so 58 is stored as 29.
  EXPECT_EQ(LoadU16(&b[182]), (23 << 11) | (59 << 5) | 29);
  // Whole-struct equality can hold because nothing in h is lossy: the texts fit their fields and
  // the seconds are even.
  EXPECT_EQ(DecodeFidoHeader(b.data(), b.size()), h);
}

// Over-long texts are cut on encoding so that a NUL still fits: 35 characters in the 36-byte name
// field, 71 in the 72-byte subject.
TEST(FidoHeaderTest, CutsTextsAndReadsShortFilesAsZeros) {
  FidoHeader h;
  h.from = std::string(40, 'f');
  h.subject = std::string(80, 's');
  Bytes b = EncodeFidoHeader(h);
  FidoHeader back = DecodeFidoHeader(b.data(), b.size());
  EXPECT_EQ(back.from, std::string(35, 'f'));
  EXPECT_EQ(back.subject, std::string(71, 's'));

  // A field without its NUL is still cut at its width.
  Bytes full(fido::kHeaderSize, 'x');
  back = DecodeFidoHeader(full.data(), full.size());
  EXPECT_EQ(back.from.size(), 35u);
  EXPECT_EQ(back.to.size(), 35u);
  EXPECT_EQ(back.subject.size(), 71u);
  // The date text may fill its whole 20 bytes, while the names and the subject give up their last
  // byte even when no NUL is there.
  EXPECT_EQ(back.date_text.size(), 20u);

  // The second name starts at 36, so 40 bytes leave it four characters; whatever lies past the end
  // reads as zero, the attribute word at 186 included.
  back = DecodeFidoHeader(full.data(), 40);  // 40 bytes of a damaged file
  EXPECT_EQ(back.from.size(), 35u);
  EXPECT_EQ(back.to, "xxxx");
  EXPECT_EQ(back.attribute, 0);
}

// Results are month first whatever the input order, so "05-07-1997", which is day first, gives
// "07-05-97". Seconds are dropped.
TEST(FidoDateTextTest, RecognisesTheFourForms) {
  struct Case {
    const char* text;
    const char* date;
    const char* time;
  } cases[] = {
      {"05 Jul 97  14:30:00", "07-05-97", "14:30"},  // FTS-0001
      {"05 Jul 97 14:30:00", "07-05-97", "14:30"},   // one blank before the time
      {"Sat 05 Jul 97 14:30", "07-05-97", "14:30"},  // SEAdog
      {"Sat  5 Jul 97  9:05", "07-05-97", "09:05"},  // blanks become zeros
      {"05-07-1997 14:30", "07-05-97", "14:30"},     // DD-MM-YYYY
      {"31 dec 03  23:59:00", "12-31-03", "23:59"},  // month name in any case
      {"01 Foo 99  00:00:00", "00-01-99", "00:00"},  // unknown month: 00
  };
  for (const Case& c : cases) {
    auto got = ParseFidoDateText(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(got->date, c.date) << c.text;
    EXPECT_EQ(got->time, c.time) << c.text;
  }
  for (const char* bad : {"garbage", "19970705", "Saturday"}) EXPECT_FALSE(ParseFidoDateText(bad)) << bad;
}

TEST(FidoDateTextTest, FieldsWrittenBySetters) {
  // The date part is 11 characters with its two trailing blanks; the 8 of the time part make 19,
  // which leaves room for the NUL in the 20-byte field.
  EXPECT_EQ(FidoDateField("07-05-97"), "05 Jul 97  ");
  // An impossible month becomes three question marks, so the columns after it stay in place.
  EXPECT_EQ(FidoDateField("13-05-97"), "05 ??? 97  ");
  EXPECT_EQ(FidoTimeField("14:30"), "14:30:00");
  EXPECT_EQ(DateTimeOfFidoTexts("07-05-97", "14:30"), (DateTimeRec{1997, 7, 5, 14, 30, 0}));
  // Two-digit years pivot at 80, the first year a DOS date can hold: 79 becomes 2079 and 80
  // becomes 1980.
  EXPECT_EQ(DateTimeOfFidoTexts("01-02-79", "00:01"), (DateTimeRec{2079, 1, 2, 0, 1, 0}));
  EXPECT_EQ(DateTimeOfFidoTexts("01-02-80", "00:01").year, 1980);
}

TEST(FidoKludgeTest, IntlGivesZonesOnly) {
  NetAddress orig{9, 250, 100, 0}, dest{9, 123, 4, 0};
  // INTL names the destination first, then the origin. Its net and node differ from those in dest
  // and orig to show that only the zones, 2 and 1, are taken over.
  ApplyFidoKludgeLine("\x01INTL 2:250/100 1:123/4", orig, dest);
  EXPECT_EQ(dest, (NetAddress{2, 123, 4, 0}));
  EXPECT_EQ(orig, (NetAddress{1, 250, 100, 0}));
}

TEST(FidoKludgeTest, PointsAndLinesThatAreNotKludges) {
  struct Case {
    // The ^A is a separate literal before FMPT because a hex escape takes in every hex digit that
    // follows, and F is one. A point of 70000 does not fit 16 bits and leaves the address
    // unchanged.
    const char* line;
    NetAddress orig, dest;
  } cases[] = {
      {"\x01"
       "FMPT 3",
       {1, 0, 0, 3},
       {1, 0, 0, 0}},
      {"\x01"
       "TOPT 7",
       {1, 0, 0, 0},
       {1, 0, 0, 7}},
      {"\n\x01topt 7", {1, 0, 0, 0}, {1, 0, 0, 7}},             // LF before, lower case
      {"INTL 2:250/100 3:1/1", {1, 0, 0, 0}, {1, 0, 0, 0}},     // no ^A: text
      {"\x01INTL x:250/100 :1/1", {1, 0, 0, 0}, {1, 0, 0, 0}},  // no numeric zones
      {"\x01"
       "FMPT 70000",
       {1, 0, 0, 0},
       {1, 0, 0, 0}},
      {"\x01"
       "FMPT",
       {1, 0, 0, 0},
       {1, 0, 0, 0}},
      {"\x01", {1, 0, 0, 0}, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Fresh addresses for each case, so a point set by one line cannot carry over into the next.
    NetAddress orig{1, 0, 0, 0}, dest{1, 0, 0, 0};
    ApplyFidoKludgeLine(c.line, orig, dest);
    EXPECT_EQ(orig, c.orig) << c.line;
    EXPECT_EQ(dest, c.dest) << c.line;
  }
}

TEST(FidoKludgeTest, LinesAsWritten) {
  // The point 5 is left out, as INTL carries none; it needs a point line of its own.
  EXPECT_EQ(FidoIntlLine({2, 250, 100, 5}, {1, 123, 4, 0}), "\x01INTL 2:250/100 1:123/4\r");
  EXPECT_EQ(FidoPointLine("FMPT", 3),
            "\x01"
            "FMPT 3\r");
}

// 0 means "not a message file", which is why 0.msg has no number either. Valid numbers are 1 to
// 31999, and leading zeros are accepted.
TEST(FidoNumberOfNameTest, OnlyWholeDecimalNamesWithTheMsgExtension) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"1.msg", 1},         {"7.MSG", 7},           {"12.Msg", 12},    {"0012.msg", 12},
      {"31999.msg", 31999}, {"0.msg", 0},           {"32000.MSG", 0},  {"ABC.MSG", 0},
      {"5.tmp.msg", 0},     {"5a.msg", 0},          {".msg", 0},       {"5.msgx", 0},
      {"5.ms", 0},          {"99999999999.msg", 0}, {"readme.txt", 0}, {"-1.msg", 0},
  };
  for (auto [name, n] : cases) EXPECT_EQ(FidoNumberOfName(name), n) << name;
}

TEST(FidoNumberMapTest, QueriesAboveAFloor) {
  FidoNumberMap map;
  for (std::uint32_t n : {1u, 2u, 7u, 64u, 31999u}) map.Mark(n);
  map.Mark(0);
  // 32000 is past the highest number and is not recorded: Count(1) stays 5 and High(1) stays
  // 31999.
  map.Mark(32000);
  EXPECT_EQ(map.Count(1), 5u);
  // The second argument or sole floor hides lower numbers: from 2 up, message 1 is not counted.
  // This suits an echomail area, where 1.msg is no ordinary message.
  EXPECT_EQ(map.Count(2), 4u);
  EXPECT_EQ(map.High(1), 31999u);
  EXPECT_EQ(map.NextAtOrAbove(3, 1), 7u);
  EXPECT_EQ(map.NextAtOrAbove(8, 1), 64u);
  EXPECT_EQ(map.NextAtOrAbove(65, 1), 31999u);
  // A start below the floor is raised to it, so the search from 0 finds 2 and not 1.
  EXPECT_EQ(map.NextAtOrAbove(0, 2), 2u);
  EXPECT_EQ(map.PriorAtOrBelow(6, 1), 2u);
  // 0 reports that nothing was found: message 1 exists but lies below the floor of 2.
  EXPECT_EQ(map.PriorAtOrBelow(1, 2), 0u);
  map.Unmark(31999);
  map.Unmark(64);
  map.Unmark(7);
  map.Unmark(2);
  // With only 1 left, the floor decides between "none" and 1.
  EXPECT_EQ(map.High(2), 0u);
  EXPECT_EQ(map.High(1), 1u);
  EXPECT_EQ(map.FileName(1), "1.msg");
  // A name given to Mark is kept in its own letter case, which matters where file names are
  // case-sensitive; without one, FileName builds the lower-case form.
  map.Mark(9, "9.MSG");
  EXPECT_EQ(map.FileName(9), "9.MSG");
}

}  // namespace
}  // namespace plim
