// FidoMsgBase over real directories: scanning, positioning, reading headers and texts,
// composing and storing, header setters on stored messages, damaged files.
#include <gtest/gtest.h>

#include "msgbase/fido_date_text.h"
#include "platform/file.h"
#include "fido_fixture.h"

namespace plim {
namespace {

using test::FidoArea;
using test::SampleHeader;

// Stores one message through the interface, as the reply importers do.
std::uint16_t Post(FidoMsgBase& base, const std::string& subject, const std::string& text = "Body") {
  // StartNewMsg opens the draft that the setters and WriteLine fill, so it comes first. WriteMsg
  // stores the draft; its result, 0 on success, goes back to the caller, and GetMsgNum then gives
  // the number the message received.
  base.StartNewMsg();
  base.SetLocal(true);
  base.SetFrom("Ann Sender");
  base.SetTo("Bob Reader");
  base.SetSubj(subject);
  base.SetDate("07-05-97");
  base.SetTime("14:30");
  base.WriteLine(text);
  return base.WriteMsg();
}

TEST(FidoScanTest, CountsOnlyMessageFilesAndPositions) {
  FidoArea area;
  // Only 1, 2 and 7 count. 0 and 32000 are numeric but refused, and "5.tmp" is not a plain number,
  // so 5.tmp.msg is no message either.
  for (const char* name : {"1.MSG", "2.MSG", "7.MSG", "README.TXT", "0.MSG", "32000.MSG", "ABC.MSG", "5.tmp.msg"})
    area.WriteMessage(name, SampleHeader(), "x");
  auto base = area.Open();
  EXPECT_EQ(base->GetMsgCount(), 3u);
  EXPECT_EQ(base->GetHighMsgNum(), 7u);
  // SeekFirst takes the first message at or above its argument: there is no 3, so it finds 7.
  base->SeekFirst(3);
  EXPECT_TRUE(base->SeekFound());
  EXPECT_EQ(base->GetMsgNum(), 7u);
  base->SeekNext();
  EXPECT_FALSE(base->SeekFound());
  // Running off the end sets the current number to 0, while the highest existing number stays 7.
  EXPECT_EQ(base->GetMsgNum(), 0u);
  EXPECT_EQ(base->GetLastExistingNum(), 7u);
  base->SeekFirst(7);
  base->SeekPrior();
  EXPECT_EQ(base->GetMsgNum(), 2u);
  // From 2 the first step reaches 1 and the second finds nothing.
  base->SeekPrior();
  base->SeekPrior();
  EXPECT_FALSE(base->SeekFound());
  base->SetPosition(40000);  // taken unchanged, found nowhere after it
  base->SeekNext();
  EXPECT_FALSE(base->SeekFound());
}

TEST(FidoScanTest, DoorPathsAndCaseVariants) {
  FidoArea area;
  // 190 zero bytes make a blank header, so the word after them is the message text and tells which
  // file was read.
  area.tmp().Write("Muffin/5.MSG", std::string(190, '\0') + "upper");
  area.tmp().Write("Muffin/5.msg", std::string(190, '\0') + "lower");
  area.tmp().Write("Muffin/6.Msg", std::string(190, '\0') + "mixed");
  area.paths().SetDrive('X', area.dir());
  FidoMsgBase base(area.files());
  // Drive X maps to the area directory, and MUFFIN has to match the directory Muffin regardless of
  // case, with the trailing backslash accepted.
  base.SetMsgPath("X:\\MUFFIN\\");
  ASSERT_TRUE(base.MsgBaseExists());
  ASSERT_EQ(base.OpenMsgBase(), 0);
  // 5.MSG and 5.msg share one number and count once; with 6.Msg that makes two messages.
  EXPECT_EQ(base.GetMsgCount(), 2u);
  base.SeekFirst(1);
  base.ReadHeader();
  EXPECT_EQ(base.GetString(79), "lower");  // the name other Linux programs see
  base.SeekNext();
  base.ReadHeader();
  EXPECT_EQ(base.GetString(79), "mixed");
  // The new message gets the number after the highest one, 7, and a lower-case name inside the
  // directory as it is spelled on disk.
  ASSERT_EQ(Post(base, "new"), 0);
  EXPECT_EQ(base.GetMsgNum(), 7u);
  EXPECT_EQ(area.Read("Muffin/7.msg").substr(190, 4), "Body");
}

TEST(FidoScanTest, NoPathTouchesNothing) {
  FidoArea area;
  FidoMsgBase base(area.files());
  // With no path set, the pointer is stored nowhere and reads back as 0.
  base.SetLastRead(0, 5);
  EXPECT_EQ(base.GetLastRead(0), 0u);
  base.SetPosition(1);
  base.ReadHeader();
  // 200 is the code ReadHeader leaves when there is no message to read.
  EXPECT_EQ(base.error_code(), 200);
  base.DeleteMsg();
  // A relative name here means the working directory of the test process, where an empty path
  // joined to "lastread" would have put the file.
  EXPECT_FALSE(IsRegularFile("lastread"));
}

TEST(FidoScanTest, MissingDirectoryAndEmptyBase) {
  FidoArea area;
  FidoMsgBase base(area.files());
  base.SetMsgPath(area.dir() + "/nothere");
  EXPECT_FALSE(base.MsgBaseExists());
  // Opening does not create the directory: it reports 500 until CreateMsgBase has made it, and
  // then the empty area opens with 0.
  EXPECT_EQ(base.OpenMsgBase(), 500);
  EXPECT_EQ(base.CreateMsgBase(0, 0), 0);
  EXPECT_TRUE(base.MsgBaseExists());
  EXPECT_EQ(base.OpenMsgBase(), 0);
  EXPECT_EQ(base.GetLastExistingNum(), 0u);
  EXPECT_EQ(base.GetMsgCount(), 0u);
  ASSERT_EQ(Post(base, "one"), 0);
  // Message 1 is read first so that the base holds real field values, which the failed read of
  // message 3 must then clear.
  base.SetPosition(1);
  base.ReadHeader();
  EXPECT_EQ(base.GetDate(), "07-05-97");
  base.SetPosition(3);
  base.ReadHeader();
  EXPECT_EQ(base.error_code(), 200);
  EXPECT_EQ(base.GetFrom(), "");
  EXPECT_EQ(base.GetDate(), "");  // nothing left over from the message before
  // The address starts out non-zero to prove that GetOrig overwrites it with an empty one instead
  // of leaving the argument alone.
  NetAddress orig{1, 2, 3, 4};
  base.GetOrig(orig);
  EXPECT_EQ(orig, NetAddress{});
  EXPECT_EQ(base.GetChar(), 0);
  EXPECT_TRUE(base.EndOfText());
  // A position without a file behind it counts as deleted.
  EXPECT_TRUE(base.IsDeleted());
}

TEST(FidoReadTest, HeaderFieldsZonesAndKludges) {
  FidoArea area;
  FidoHeader h = SampleHeader("Subject line");
  h.cost = 12;
  h.reply_to = 3;
  h.next_reply = 9;
  h.attribute = msgattr::kPrivate | msgattr::kLocal | msgattr::kAuditRequest;
  // INTL names the destination first and the origin second, so the destination zone is 2 and the
  // origin zone 1; FMPT adds point 3 to the origin and TOPT point 8 to the destination. The
  // literal is split before FMPT because F is a hex digit and would otherwise become part of the
  // \x01 escape.
  area.WriteMessage("4.msg", h, "\x01INTL 2:123/4 1:250/100\r\x01" "FMPT 3\r\x01TOPT 8\rHi\r");
  area.WriteMessage("5.msg", SampleHeader(), "No kludges\r");
  auto base = area.Open({.default_zone = 2});
  base->SeekFirst(1);
  base->ReadHeader();
  EXPECT_EQ(base->error_code(), 0);
  EXPECT_EQ(base->GetFrom(), "Ann Sender");
  EXPECT_EQ(base->GetTo(), "Bob Reader");
  EXPECT_EQ(base->GetSubj(), "Subject line");
  EXPECT_EQ(base->GetDate(), "07-05-97");
  EXPECT_EQ(base->GetTime(), "14:30");
  EXPECT_EQ(base->GetCost(), 12);
  EXPECT_EQ(base->GetReplyTo(), 3u);
  EXPECT_EQ(base->GetNextReply(), 9u);
  EXPECT_TRUE(base->IsPrivate());
  EXPECT_TRUE(base->IsLocal());
  EXPECT_TRUE(base->IsAuditRequest());
  EXPECT_FALSE(base->IsReceived());
  EXPECT_TRUE(base->IsExportPending());
  NetAddress orig, dest;
  base->GetOrig(orig);
  base->GetDest(dest);
  EXPECT_EQ(orig, (NetAddress{1, 250, 100, 3}));
  EXPECT_EQ(dest, (NetAddress{2, 123, 4, 8}));
  // Kludge lines stay part of the text.
  EXPECT_EQ(base->GetString(79), "\x01INTL 2:123/4 1:250/100");

  // Without INTL both ends are in the area's own zone.
  base->SeekNext();
  // This read must replace the zones and points taken from 4.msg: both points drop to 0 and the
  // origin moves from zone 1 to the default zone 2.
  base->ReadHeader();
  base->GetOrig(orig);
  base->GetDest(dest);
  EXPECT_EQ(orig, (NetAddress{2, 250, 100, 0}));
  EXPECT_EQ(dest, (NetAddress{2, 123, 4, 0}));
}

TEST(FidoReadTest, UnparsableDateText) {
  FidoArea area;
  FidoHeader h = SampleHeader();
  h.date_text = "garbage";
  area.WriteMessage("1.msg", h, "");
  auto base = area.Open();
  base->SeekFirst(1);
  base->ReadHeader();
  // Unparsable text gives these strings rather than empty ones. 19:76 is not a valid time of day,
  // so a caller cannot rely on the minutes being below 60.
  EXPECT_EQ(base->GetDate(), "09-06-89");
  EXPECT_EQ(base->GetTime(), "19:76");
}

// Reads the text of message 1 with GetString(max_len) until the end.
std::vector<std::pair<std::string, bool>> Lines(FidoArea& area, const std::string& text, std::uint16_t max_len) {
  // Each call rewrites 1.msg and opens a new base, so one area can serve several texts in a row.
  area.WriteMessage("1.msg", SampleHeader(), text);
  auto base = area.Open();
  base->SeekFirst(1);
  base->ReadHeader();
  std::vector<std::pair<std::string, bool>> out;
  // EndOfText turns true only after a call has run into the end. A text that ends in CR therefore
  // yields one more entry, an empty line with the wrap flag set because no CR closed it. The guard
  // turns a reader that makes no progress into a failed comparison instead of an endless loop.
  for (int guard = 0; guard < 1000 && !base->EndOfText(); ++guard) {
    std::string line = base->GetString(max_len);
    out.emplace_back(line, base->WasWrap());
  }
  return out;
}

TEST(FidoTextTest, GetStringWrapsAtSpaces) {
  FidoArea area;
  using L = std::vector<std::pair<std::string, bool>>;
  // Ten bytes would reach "abc def gh", so the cut goes back to the last blank, which stays on the
  // first line: 8 bytes, then "ghij".
  EXPECT_EQ(Lines(area, "abc def ghij\r", 10), (L{{"abc def ", true}, {"ghij", false}, {"", true}}));
  // After a wrapped line one leading blank is the wrap's; a second one is text.
  EXPECT_EQ(Lines(area, "abcdefgh   ij\r", 9), (L{{"abcdefgh ", true}, {" ij", false}, {"", true}}));
  // Of the two blanks one ends the first line as its ninth byte, and the other is dropped as the
  // wrap's.
  EXPECT_EQ(Lines(area, "abcdefgh  ij\r", 9), (L{{"abcdefgh ", true}, {"ij", false}, {"", true}}));
  // A line ended by CR does not eat the next line's blank.
  EXPECT_EQ(Lines(area, "ab\r cd\r", 9), (L{{"ab", false}, {" cd", false}, {"", true}}));
  // No blank: exactly max_len bytes, the next call goes on with the following byte.
  EXPECT_EQ(Lines(area, "abcdefghijkl\r", 5), (L{{"abcde", true}, {"fghij", true}, {"kl", false}, {"", true}}));
  // LF, soft CR and NUL never reach a line; the text ends at its NUL.
  EXPECT_EQ(Lines(area, "a\nb\x8d" "c\r\nd\0hidden\r", 79), (L{{"abc", false}, {"d", true}}));
  // Even an empty text takes one GetString call before its end is known.
  EXPECT_EQ(Lines(area, "", 79), (L{{"", true}}));
}

TEST(FidoTextTest, LinesAreCappedAt254Bytes) {
  FidoArea area;
  // A limit of 255 is cut to 254, so 300 bytes split into 254 and 46; the empty line at the end of
  // the text is the third.
  auto lines = Lines(area, std::string(300, 'x') + "\r", 255);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first.size(), 254u);
  EXPECT_EQ(lines[1].first, std::string(46, 'x'));
  lines = Lines(area, std::string(300, 'y') + "\r", 0);  // 0 means no wrap asked, not a stall
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first.size(), 254u);
}

TEST(FidoTextTest, BigTextsAreReadWhole) {
  FidoArea area;
  std::string text;
  // The text grows to at least 100000 bytes, more than a 16-bit position could count. The line
  // numbers make each line different, so a lost or repeated block shows in the comparison.
  for (int i = 0; text.size() < 100000; ++i) text += "Line " + std::to_string(i) + " of a long message\r";
  area.WriteMessage("1.msg", SampleHeader(), text);
  auto base = area.Open();
  base->SeekFirst(1);
  base->ReadHeader();
  std::string back;
  // GetChar runs before EndOfText is tested, since the end is known only after a call that went
  // past the last byte. The value that call returns is not text and is not appended.
  for (char c = base->GetChar(); !base->EndOfText(); c = base->GetChar()) back.push_back(c);
  EXPECT_EQ(back, text);
  base->RewindText();
  // Text positions count from the start of the file, so the first text byte after the header is at
  // 190.
  EXPECT_EQ(base->GetTextPos(), 190u);
  EXPECT_EQ(base->GetString(79), "Line 0 of a long message");
}

TEST(FidoStoreTest, EveryHeaderFieldRoundTrips) {
  FidoArea area;
  // The clock is pinned because the arrival stamp is compared with it further down.
  area.clock().SetUnixTime(1700000000);
  auto base = area.Open({.default_zone = 2});
  base->StartNewMsg();
  EXPECT_EQ(base->error_code(), 0);
  base->SetMailType(MailType::kNetmail);
  // This name and the subject below are longer than their header fields; they must be cut to 35
  // and 71 characters without running into the fields that follow.
  base->SetFrom(std::string(40, 'F'));
  base->SetTo("Bob Reader");
  base->SetSubj(std::string(80, 'S'));
  base->SetDate("12-31-03");
  base->SetTime("23:59");
  base->SetCost(77);
  base->SetReplyTo(31);
  base->SetNextReply(32);
  base->SetOrig({2, 250, 100, 3});
  base->SetDest({1, 123, 4, 5});
  // Each setter is paired with its attribute bit. The loop switches on every flag in the table and
  // builds the mask that the stored header must equal.
  const std::pair<void (FidoMsgBase::*)(bool), std::uint16_t> flags[] = {
      {&FidoMsgBase::SetPrivate, msgattr::kPrivate},       {&FidoMsgBase::SetCrash, msgattr::kCrash},
      {&FidoMsgBase::SetReceived, msgattr::kReceived},     {&FidoMsgBase::SetSent, msgattr::kSent},
      {&FidoMsgBase::SetFileAttach, msgattr::kFileAttach}, {&FidoMsgBase::SetKillSent, msgattr::kKillSent},
      {&FidoMsgBase::SetLocal, msgattr::kLocal},           {&FidoMsgBase::SetFileRequest, msgattr::kFileRequest},
      {&FidoMsgBase::SetReceiptRequest, msgattr::kReceiptRequest}, {&FidoMsgBase::SetReceipt, msgattr::kReceipt},
      {&FidoMsgBase::SetAuditRequest, msgattr::kAuditRequest}};
  std::uint16_t all = 0;
  for (auto [set, bit] : flags) {
    (base.get()->*set)(true);
    all |= bit;
  }
  // Clearing one flag while the others are set shows that false removes just that bit. The
  // complement is computed as an int, so it is cast back to 16 bits.
  base->SetCrash(false);
  all &= static_cast<std::uint16_t>(~msgattr::kCrash);
  base->WriteLine("Hello");
  ASSERT_EQ(base->WriteMsg(), 0);
  EXPECT_EQ(base->GetMsgNum(), 1u);

  const std::string raw = area.Read("1.msg");
  // The test has to stop here if the file is too short: the substr(190) below would throw.
  ASSERT_GE(raw.size(), 190u);
  FidoHeader h = DecodeFidoHeader(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
  EXPECT_EQ(h.from, std::string(35, 'F'));
  EXPECT_EQ(h.to, "Bob Reader");
  EXPECT_EQ(h.subject, std::string(71, 'S'));
  // The date and time setters together make the date text, with the seconds filled in as 00. The
  // two-digit year 03 means 2003 in the written stamp checked below.
  EXPECT_EQ(h.date_text, "31 Dec 03  23:59:00");
  EXPECT_EQ(h.cost, 77);
  EXPECT_EQ(h.reply_to, 31);
  EXPECT_EQ(h.next_reply, 32);
  EXPECT_EQ(h.orig_net, 250);
  EXPECT_EQ(h.orig_node, 100);
  EXPECT_EQ(h.dest_net, 123);
  EXPECT_EQ(h.dest_node, 4);
  EXPECT_EQ(h.attribute, all);
  EXPECT_EQ(h.written, FidoStampOf(DateTimeRec{2003, 12, 31, 23, 59, 0}));
  // The arrival stamp comes from the clock, not from SetDate and SetTime, which decide the written
  // stamp.
  WallTime now = area.clock().Now();
  EXPECT_EQ(DateTimeOfFidoStamp(h.arrived).year, now.year);
  EXPECT_EQ(DateTimeOfFidoStamp(h.arrived).minute, now.minute);
  // One INTL (zones), FMPT and TOPT (points), each a line of its own, then the text.
  EXPECT_EQ(raw.substr(190), std::string("\x01INTL 1:123/4 2:250/100\r\x01" "FMPT 3\r\x01TOPT 5\rHello\r") + '\0');

  // A second base has nothing of the draft in memory, so whatever it returns was read from the
  // file.
  auto again = area.Open({.default_zone = 2});
  again->SeekFirst(1);
  again->ReadHeader();
  EXPECT_EQ(again->GetFrom(), std::string(35, 'F'));
  EXPECT_EQ(again->GetSubj(), std::string(71, 'S'));
  EXPECT_EQ(again->GetDate(), "12-31-03");
  EXPECT_EQ(again->GetTime(), "23:59");
  EXPECT_EQ(again->GetCost(), 77);
  EXPECT_EQ(again->GetReplyTo(), 31u);
  EXPECT_EQ(again->GetNextReply(), 32u);
  NetAddress orig, dest;
  again->GetOrig(orig);
  again->GetDest(dest);
  EXPECT_EQ(orig, (NetAddress{2, 250, 100, 3}));
  EXPECT_EQ(dest, (NetAddress{1, 123, 4, 5}));
  EXPECT_FALSE(again->IsCrash());
  EXPECT_TRUE(again->IsReceiptRequest());
  EXPECT_TRUE(again->IsKillSent());
}

TEST(FidoStoreTest, KludgesOnlyInNetmailAndAfterEarlyText) {
  FidoArea area;
  auto base = area.Open();
  base->StartNewMsg();
  // Zones and points are set here as well, yet echomail gets no kludge lines: the file holds just
  // "Echo" and the closing NUL.
  base->SetMailType(MailType::kEchomail);
  base->SetOrig({2, 250, 100, 3});
  base->SetDest({1, 123, 4, 5});
  base->WriteString("Echo");
  ASSERT_EQ(base->WriteMsg(), 0);
  EXPECT_EQ(area.Read("1.msg").substr(190), std::string("Echo") + '\0');

  base->StartNewMsg();
  base->SetMailType(MailType::kNetmail);
  // The text begins before the addresses are known, so the kludge follows it, and a CR is added
  // after "early" to give INTL a line of its own. INTL appears although both ends are in zone 2,
  // while points of 0 produce no FMPT or TOPT.
  base->WriteString("early");
  base->SetOrig({2, 250, 100, 0});
  base->SetDest({2, 250, 200, 0});
  ASSERT_EQ(base->WriteMsg(), 0);
  EXPECT_EQ(area.Read("2.msg").substr(190), std::string("early\r\x01INTL 2:250/200 2:250/100\r") + '\0');
}

TEST(FidoStoreTest, SetDateAndSetTimeBytes) {
  FidoArea area;
  auto base = area.Open();
  base->StartNewMsg();
  base->SetDate("07-05-97");
  base->SetTime("14:30");
  ASSERT_EQ(base->WriteMsg(), 0);
  std::string raw = area.Read("1.msg");
  // The date text starts at byte 144. The date with its two blanks takes 11 bytes, so the time
  // starts at 155 and fills 9 with its seconds and NUL.
  EXPECT_EQ(raw.substr(144, 11), "05 Jul 97  ");
  EXPECT_EQ(raw.substr(155, 9), std::string("14:30:00") + '\0');
}

TEST(FidoStoreTest, NumbersAfterConcurrentStores) {
  FidoArea area;
  auto base = area.Open();
  ASSERT_EQ(Post(*base, "first"), 0);
  EXPECT_TRUE(IsRegularFile(area.dir() + "/1.msg"));
  EXPECT_EQ(base->GetMsgNum(), 1u);
  // The same base keeps numbering upwards across stores: 2, 3 and 4.
  for (const char* s : {"b", "c", "d"}) ASSERT_EQ(Post(*base, s), 0);
  EXPECT_EQ(base->GetMsgNum(), 4u);
  // Another program stores 5.MSG after our scan: the next store skips past it.
  area.WriteMessage("5.MSG", SampleHeader("theirs"), "theirs");
  // On a case-sensitive file system 5.msg could be created beside 5.MSG, so an exclusive create
  // alone would not notice the clash. The store has to compare numbers whatever the case, and
  // takes 6.
  ASSERT_EQ(Post(*base, "second"), 0);
  EXPECT_EQ(base->GetMsgNum(), 6u);
  // And one that stores the very number we would take, in lower case.
  area.WriteMessage("7.msg", SampleHeader("theirs too"), "theirs");
  ASSERT_EQ(Post(*base, "third"), 0);
  EXPECT_EQ(base->GetMsgNum(), 8u);
  // Neither file of the other program may be overwritten while the store looks for a free number.
  for (const char* name : {"5.MSG", "7.msg"}) {
    std::string raw = area.Read(name);
    EXPECT_EQ(raw.substr(190), "theirs") << name;
  }
  EXPECT_EQ(FindFiles(area.dir(), "*", EntryKind::kRegularFile).size(), 8u);  // no temporary left
  // The new scan counts the six messages stored here and the two from the other program.
  base->OpenMsgBase();
  EXPECT_EQ(base->GetMsgCount(), 8u);
}

TEST(FidoStoreTest, EchomailKeepsOneMsgForTheTosser) {
  FidoArea area;
  // In an echomail area number 1 is reserved, so the first message stored in an empty directory
  // becomes 2.
  auto echo = area.Open({.echomail = true});
  ASSERT_EQ(Post(*echo, "first"), 0);
  EXPECT_EQ(echo->GetMsgNum(), 2u);
  EXPECT_FALSE(IsRegularFile(area.dir() + "/1.msg"));

  area.WriteMessage("1.msg", SampleHeader("high-water mark"), "");
  echo->OpenMsgBase();
  // 1.msg now exists but is neither counted nor reachable: SeekFirst(0) starts at 2, and nothing
  // is found before that.
  EXPECT_EQ(echo->GetMsgCount(), 1u);
  EXPECT_EQ(echo->GetHighMsgNum(), 2u);
  echo->SeekFirst(0);
  EXPECT_EQ(echo->GetMsgNum(), 2u);
  echo->SeekPrior();
  EXPECT_FALSE(echo->SeekFound());

  // A local area counts 1.msg as a message.
  auto local = area.Open();
  EXPECT_EQ(local->GetMsgCount(), 2u);
}

TEST(FidoStoreTest, FailedStartStoresNothing) {
  FidoArea area;
  FidoMsgBase base(area.files());
  base.SetMsgPath(area.dir() + "/missing");
  // The directory does not exist, so no draft can be started. The failure lasts: SetFrom does
  // nothing harmful and WriteMsg returns the same 1001.
  base.StartNewMsg();
  EXPECT_EQ(base.error_code(), 1001);
  base.SetFrom("x");
  EXPECT_EQ(base.WriteMsg(), 1001);
  EXPECT_EQ(base.GetMsgCount(), 0u);
}

TEST(FidoStoreTest, UnfinishedMessageLeavesNoFile) {
  FidoArea area;
  {
    auto base = area.Open();
    base->StartNewMsg();
    base->WriteLine("never stored");
    // A second StartNewMsg drops the first draft; the second draft is dropped when the base is
    // destroyed at the end of the scope.
    base->StartNewMsg();
    base->WriteLine("never stored either");
  }
  // kAny lists entries of every kind, so a leftover temporary under any name would show.
  EXPECT_TRUE(FindFiles(area.dir(), "*", EntryKind::kAny).empty());
}

TEST(FidoUpdateTest, SettersMarkAStoredMessageAtOnce) {
  FidoArea area;
  area.WriteMessage("3.msg", SampleHeader(), "text\r");
  auto base = area.Open();
  base->SeekFirst(1);
  base->ReadHeader();
  base->SetReceived(true);
  base->SetAuditRequest(true);
  std::string raw = area.Read("3.msg");
  // The attribute word is at byte 186 of the header, and both flags must be there without a
  // WriteMsg call.
  EXPECT_EQ(LoadU16(reinterpret_cast<const std::uint8_t*>(raw.data()) + 186),
            msgattr::kReceived | msgattr::kAuditRequest);
  EXPECT_EQ(raw.substr(190), "text\r");
  base->SetReceived(false);
  raw = area.Read("3.msg");
  // Received is in the low byte and AuditRequest is not, so clearing Received leaves this byte 0.
  EXPECT_EQ(static_cast<std::uint8_t>(raw[186]), 0);
}

TEST(FidoUpdateTest, SettersWriteOnlyTheirBytes) {
  FidoArea area;
  area.WriteMessage("3.msg", SampleHeader(), "old text\r");
  area.WriteMessage("4.msg", SampleHeader(), "text\r");
  auto base = area.Open();
  base->SeekFirst(3);
  base->ReadHeader();
  EXPECT_EQ(base->GetString(79), "old text");
  // The file changes after the base has read its header and text. The setter may write only the
  // attribute, since writing back its older copy would undo the new subject and text.
  area.WriteMessage("3.msg", SampleHeader("edited"), "new text from a tosser\r");
  base->SetReceived(true);
  std::string raw = area.Read("3.msg");
  EXPECT_EQ(raw.substr(72, 6), "edited");
  EXPECT_EQ(raw.substr(190), "new text from a tosser\r");
  EXPECT_EQ(static_cast<std::uint8_t>(raw[186]), msgattr::kReceived);

  base->SeekNext();
  base->ReadHeader();
  ASSERT_TRUE(RemoveFile(area.dir() + "/4.msg").ok());  // deleted by another program
  // The setter must open an existing file and not create one, or the deleted message would come
  // back.
  base->SetReceived(true);
  EXPECT_FALSE(IsRegularFile(area.dir() + "/4.msg"));
}

TEST(FidoUpdateTest, DeleteMsg) {
  FidoArea area;
  area.WriteMessage("3.msg", SampleHeader(), "");
  area.WriteMessage("4.msg", SampleHeader(), "");
  auto base = area.Open();
  base->SeekFirst(3);
  EXPECT_FALSE(base->IsDeleted());
  // Deleting needs only a position, not a ReadHeader. The count falls to 1 without a new scan, and
  // the next seek passes over the removed number.
  base->DeleteMsg();
  EXPECT_TRUE(base->IsDeleted());
  EXPECT_FALSE(IsRegularFile(area.dir() + "/3.msg"));
  EXPECT_EQ(base->GetMsgCount(), 1u);
  base->SeekFirst(1);
  EXPECT_EQ(base->GetMsgNum(), 4u);
}

TEST(FidoUpdateTest, UpperCaseFilesAreMessagesToo) {
  FidoArea area;
  area.WriteMessage("5.MSG", SampleHeader("upper"), "");
  auto base = area.Open();
  base->SeekFirst(1);
  EXPECT_EQ(base->GetMsgNum(), 5u);
  base->ReadHeader();
  EXPECT_EQ(base->GetSubj(), "upper");
  base->SetReceived(true);
  // One file means that the flag went into 5.MSG itself and not into a lower-case copy.
  EXPECT_EQ(FindFiles(area.dir(), "*", EntryKind::kRegularFile).size(), 1u);
  EXPECT_EQ(static_cast<std::uint8_t>(area.Read("5.MSG")[186]), msgattr::kReceived);
}

TEST(FidoDamageTest, ShortAndBinaryFilesAreReadSafelyAndLeftAlone) {
  FidoArea area;
  // Both files are shorter than the 190-byte header; they still read with code 0 and give an empty
  // text.
  area.tmp().Write("1.msg", "short");
  area.tmp().Write("2.msg", "");
  // A header of 0xFF bytes has no NUL in any field, so GetFrom must stop at the field's 35 bytes.
  std::string binary(190, '\xff');
  // The formula gives 1 to 255 and never 0, so no NUL ends the text early. 37 and 255 share no
  // factor, so each of these values turns up.
  for (int i = 0; i < 5000; ++i) binary.push_back(static_cast<char>((i * 37) % 255 + 1));
  area.tmp().Write("3.msg", binary);
  auto base = area.Open();
  for (std::uint32_t n : {1u, 2u}) {
    base->SetPosition(n);
    base->ReadHeader();
    EXPECT_EQ(base->error_code(), 0);
    EXPECT_EQ(base->GetString(79), "");
    EXPECT_TRUE(base->EndOfText());
    // The attribute bytes lie past the end of both files; the setter must not lengthen the files
    // to reach them.
    base->SetReceived(true);
  }
  EXPECT_EQ(area.Read("1.msg"), "short");
  EXPECT_EQ(area.Read("2.msg"), "");
  base->SetPosition(3);
  base->ReadHeader();
  EXPECT_EQ(base->GetFrom().size(), 35u);
  std::size_t total = 0;
  for (int guard = 0; guard < 10000 && !base->EndOfText(); ++guard) total += base->GetString(79).size();
  EXPECT_TRUE(base->EndOfText());
  EXPECT_GT(total, 0u);
}

TEST(FidoSearchTest, FindsUnreceivedMessagesForNameOrAlias) {
  FidoArea area;
  FidoHeader to_bob = SampleHeader();
  FidoHeader to_alias = SampleHeader();
  to_alias.to = "the bobster";
  FidoHeader received = SampleHeader();
  received.attribute = msgattr::kReceived;
  FidoHeader nobody = SampleHeader();
  nobody.to = "";
  area.WriteMessage("1.msg", nobody, "");
  area.WriteMessage("2.msg", received, "");
  area.WriteMessage("3.msg", to_bob, "");
  area.WriteMessage("4.msg", to_alias, "");
  auto base = area.Open();
  // Names match whatever their case. 1.msg has an empty To and 2.msg is already received, so the
  // search stops at 3.msg for the name and then at 4.msg for the alias.
  base->FirstForUser("bob reader", "The Bobster");
  ASSERT_TRUE(base->ForUserFound());
  EXPECT_EQ(base->GetMsgNum(), 3u);
  base->NextForUser();
  ASSERT_TRUE(base->ForUserFound());
  EXPECT_EQ(base->GetMsgNum(), 4u);
  base->NextForUser();
  EXPECT_FALSE(base->ForUserFound());
  base->FirstForUser("nobody", "");  // an empty alias does not match an empty To
  EXPECT_FALSE(base->ForUserFound());
}

}  // namespace
}  // namespace plim
