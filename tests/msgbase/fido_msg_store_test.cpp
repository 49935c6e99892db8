// FidoMsgBase: composing and storing new messages (numbers, kludges, dates, echomail),
// header setters on stored messages, deleting and searching.
#include <gtest/gtest.h>

#include "fido_fixture.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

using test::FidoArea;
using test::Post;
using test::SampleHeader;

// Stores one netmail message with its fields set, then checks it twice: first the raw bytes of
// 1.msg, decoded without the class under test, then through a second base opened on the same
// directory. The raw pass catches a layout mistake that writer and reader might share.
TEST(FidoStoreTest, EveryHeaderFieldRoundTrips) {
  FidoArea area;
  area.clock().SetUnixTime(1700000000);
  auto base = area.Open({.default_zone = 2});
  base->StartNewMsg();
  EXPECT_EQ(base->error_code(), 0);
  base->SetMailType(MailType::kNetmail);
  // Longer on purpose than the field. The header gives a name 36 bytes, so 35 characters and a NUL
  // fit; the subject has 72 bytes, so 71 of the 80 characters set below survive.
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
  // Pairs a setter with the attribute bit it must turn on, so the loop below can build the
  // expected mask while it calls them.
  const std::pair<void (FidoMsgBase::*)(bool), std::uint16_t> flags[] = {
      {&FidoMsgBase::SetPrivate, msgattr::kPrivate},
      {&FidoMsgBase::SetCrash, msgattr::kCrash},
      {&FidoMsgBase::SetReceived, msgattr::kReceived},
      {&FidoMsgBase::SetSent, msgattr::kSent},
      {&FidoMsgBase::SetFileAttach, msgattr::kFileAttach},
      {&FidoMsgBase::SetKillSent, msgattr::kKillSent},
      {&FidoMsgBase::SetLocal, msgattr::kLocal},
      {&FidoMsgBase::SetFileRequest, msgattr::kFileRequest},
      {&FidoMsgBase::SetReceiptRequest, msgattr::kReceiptRequest},
      {&FidoMsgBase::SetReceipt, msgattr::kReceipt},
      {&FidoMsgBase::SetAuditRequest, msgattr::kAuditRequest}};
  std::uint16_t all = 0;
  for (auto [set, bit] : flags) {
    (base.get()->*set)(true);
    all |= bit;
  }
  // Turned on in the loop and off again here: clearing must remove this one bit and leave its
  // neighbours as they are.
  base->SetCrash(false);
  all &= static_cast<std::uint16_t>(~msgattr::kCrash);
  base->WriteLine("Hello");
  ASSERT_EQ(base->WriteMsg(), 0);
  EXPECT_EQ(base->GetMsgNum(), 1u);

  const std::string raw = area.Read("1.msg");
  ASSERT_GE(raw.size(), 190u);
  FidoHeader h = DecodeFidoHeader(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
  EXPECT_EQ(h.from, std::string(35, 'F'));
  EXPECT_EQ(h.to, "Bob Reader");
  EXPECT_EQ(h.subject, std::string(71, 'S'));
  // The seconds come out as 00 because SetTime was given hours and minutes only. Two spaces
  // separate the date from the time.
  EXPECT_EQ(h.date_text, "31 Dec 03  23:59:00");
  EXPECT_EQ(h.cost, 77);
  EXPECT_EQ(h.reply_to, 31);
  EXPECT_EQ(h.next_reply, 32);
  // The checks on the decoded header cover net and node; zones and points are checked in the
  // kludge lines at the start of the text.
  EXPECT_EQ(h.orig_net, 250);
  EXPECT_EQ(h.orig_node, 100);
  EXPECT_EQ(h.dest_net, 123);
  EXPECT_EQ(h.dest_node, 4);
  EXPECT_EQ(h.attribute, all);
  // Two stamps with different sources: the written one comes from SetDate and SetTime, the arrival
  // one below from the area's clock at storing.
  EXPECT_EQ(h.written, FidoStampOf(DateTimeRec{2003, 12, 31, 23, 59, 0}));
  WallTime now = area.clock().Now();
  EXPECT_EQ(DateTimeOfFidoStamp(h.arrived).year, now.year);
  EXPECT_EQ(DateTimeOfFidoStamp(h.arrived).minute, now.minute);
  // One INTL (zones), FMPT and TOPT (points), each a line of its own, then the text.
  EXPECT_EQ(raw.substr(190), std::string("\x01INTL 1:123/4 2:250/100\r\x01"
                                         "FMPT 3\r\x01TOPT 5\rHello\r") +
                                 '\0');

  // A fresh object, so the values below must come from the file and not from what the writing
  // object still holds in memory.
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
  // The destination zone is 1 while the area was opened with default zone 2, so a right answer
  // here shows that the zone was read from the INTL line. The points 3 and 5 come back from FMPT
  // and TOPT in the same way.
  EXPECT_EQ(dest, (NetAddress{1, 123, 4, 5}));
  EXPECT_FALSE(again->IsCrash());
  EXPECT_TRUE(again->IsReceiptRequest());
  EXPECT_TRUE(again->IsKillSent());
}

// Covers the mail type's effect on address kludges and what happens when text was written before
// the addresses were set.
TEST(FidoStoreTest, KludgesOnlyInNetmailAndAfterEarlyText) {
  FidoArea area;
  auto base = area.Open();
  base->StartNewMsg();
  base->SetMailType(MailType::kEchomail);
  base->SetOrig({2, 250, 100, 3});
  base->SetDest({1, 123, 4, 5});
  base->WriteString("Echo");
  ASSERT_EQ(base->WriteMsg(), 0);
  // The addresses had different zones and nonzero points, yet an echomail text gets no INTL, FMPT
  // or TOPT line: it is the four letters and the closing NUL.
  EXPECT_EQ(area.Read("1.msg").substr(190), std::string("Echo") + '\0');

  base->StartNewMsg();
  base->SetMailType(MailType::kNetmail);
  // This text has no CR of its own. The address kludge comes after it here, so a CR is put in
  // between; otherwise the INTL line would not start a line.
  base->WriteString("early");
  base->SetOrig({2, 250, 100, 0});
  base->SetDest({2, 250, 200, 0});
  ASSERT_EQ(base->WriteMsg(), 0);
  // INTL is written even though both zones are 2. With both points 0 there is no FMPT and no TOPT
  // line.
  EXPECT_EQ(area.Read("2.msg").substr(190), std::string("early\r\x01INTL 2:250/200 2:250/100\r") + '\0');
}

// A *.MSG base keeps kludges at the top of the text (after the address kludges of a
// netmail message); they are read back from there.
TEST(FidoStoreTest, KludgeLinesLeadTheTextAndAreReadBack) {
  test::FidoArea area;
  auto b = area.Open();
  b->StartNewMsg();
  b->SetMailType(MailType::kNetmail);
  b->SetOrig({1, 2, 3, 0});
  b->SetDest({2, 250, 100, 0});
  // Passed without a CR; the stored line has one. The order of the calls is kept, and both lines
  // come after INTL, whose destination address stands before the origin.
  b->WriteKludgeLine("\x01MSGID: 1:2/3 cafe0001");
  b->WriteKludgeLine("\x01PID: Test");
  b->WriteLine("Body");
  ASSERT_EQ(b->WriteMsg(), 0);
  EXPECT_EQ(area.Read("1.msg").substr(fido::kTextOffset),
            std::string("\x01INTL 2:250/100 1:2/3\r\x01MSGID: 1:2/3 cafe0001\r\x01PID: Test\rBody\r") + '\0');
  auto r = area.Open();
  ASSERT_TRUE(r->ReadHeaderOf(1));
  EXPECT_EQ(r->GetKludge("MSGID"), "1:2/3 cafe0001");
  EXPECT_EQ(r->GetKludge("INTL"), "2:250/100 1:2/3");
  // A kludge that the message lacks reads as an empty string, and below, a message number that
  // does not exist makes ReadHeaderOf return false.
  EXPECT_EQ(r->GetKludge("REPLY"), "");
  EXPECT_FALSE(r->ReadHeaderOf(2));
}

// The text is over 120000 bytes, more than a 16-bit length can count. Mixing one large WriteString
// with single WriteChar calls checks that both append to the same text in order and that nothing
// is lost between them.
TEST(FidoStoreTest, BigTextsAreStoredWhole) {
  FidoArea area;
  std::string text;
  for (int i = 0; text.size() < 120000; ++i) text += "Stored line " + std::to_string(i) + "\r";
  auto base = area.Open();
  base->StartNewMsg();
  base->WriteString(text.substr(0, 50000));
  for (char c : text.substr(50000)) base->WriteChar(c);
  ASSERT_EQ(base->WriteMsg(), 0);
  EXPECT_EQ(area.Read("1.msg").substr(190), text + '\0');
}

TEST(FidoStoreTest, SetDateAndSetTimeBytes) {
  FidoArea area;
  auto base = area.Open();
  base->StartNewMsg();
  // The setter takes month-day-year, so 07-05 is the fifth of July, as the stored text below
  // shows.
  base->SetDate("07-05-97");
  base->SetTime("14:30");
  ASSERT_EQ(base->WriteMsg(), 0);
  std::string raw = area.Read("1.msg");
  // The date text is a field of 20 bytes at offset 144: 11 for the date with its two spaces, then
  // 8 for the time and a closing NUL from offset 155.
  EXPECT_EQ(raw.substr(144, 11), "05 Jul 97  ");
  EXPECT_EQ(raw.substr(155, 9), std::string("14:30:00") + '\0');
}

// A store must never overwrite a file that another program put into the directory, whatever the
// case of its name, even when the base has not seen it yet. The base's own idea of the highest
// number is therefore not enough to pick a name.
TEST(FidoStoreTest, NumbersAfterConcurrentStores) {
  FidoArea area;
  auto base = area.Open();
  ASSERT_EQ(Post(*base, "first"), 0);
  EXPECT_TRUE(IsRegularFile(area.dir() + "/1.msg"));
  EXPECT_EQ(base->GetMsgNum(), 1u);
  for (const char* s : {"b", "c", "d"}) ASSERT_EQ(Post(*base, s), 0);
  EXPECT_EQ(base->GetMsgNum(), 4u);
  // Another program stores 5.MSG after our scan: the next store skips past it.
  area.WriteMessage("5.MSG", SampleHeader("theirs"), "theirs");
  // The last number this base stored was 4, so 5 would be next; 5.MSG is in the way and the
  // message becomes 6.
  ASSERT_EQ(Post(*base, "second"), 0);
  EXPECT_EQ(base->GetMsgNum(), 6u);
  // And one that stores the very number we would take, in lower case.
  area.WriteMessage("7.msg", SampleHeader("theirs too"), "theirs");
  ASSERT_EQ(Post(*base, "third"), 0);
  EXPECT_EQ(base->GetMsgNum(), 8u);
  // The foreign files still hold their own text, so neither was replaced.
  for (const char* name : {"5.MSG", "7.msg"}) {
    std::string raw = area.Read(name);
    EXPECT_EQ(raw.substr(190), "theirs") << name;
  }
  EXPECT_EQ(FindFiles(area.dir(), "*", EntryKind::kRegularFile).size(), 8u);  // no temporary left
  // Opening again rescans the directory. The count is then the six messages posted here and the
  // two foreign ones.
  base->OpenMsgBase();
  EXPECT_EQ(base->GetMsgCount(), 8u);
}

// In an echomail area number 1 is left out of the messages: stores begin at 2, and an existing
// 1.msg is neither counted nor reached by seeking.
TEST(FidoStoreTest, EchomailKeepsOneMsgForTheTosser) {
  FidoArea area;
  auto echo = area.Open({.echomail = true});
  ASSERT_EQ(Post(*echo, "first"), 0);
  EXPECT_EQ(echo->GetMsgNum(), 2u);
  EXPECT_FALSE(IsRegularFile(area.dir() + "/1.msg"));

  area.WriteMessage("1.msg", SampleHeader("high-water mark"), "");
  echo->OpenMsgBase();
  EXPECT_EQ(echo->GetMsgCount(), 1u);
  EXPECT_EQ(echo->GetHighMsgNum(), 2u);
  echo->SeekFirst(0);
  EXPECT_EQ(echo->GetMsgNum(), 2u);
  // Number 2 is the first message of this area, so stepping back finds nothing although 1.msg
  // exists on disk.
  echo->SeekPrior();
  EXPECT_FALSE(echo->SeekFound());

  // A local area counts 1.msg as a message.
  auto local = area.Open();
  EXPECT_EQ(local->GetMsgCount(), 2u);
}

TEST(FidoStoreTest, FailedStartStoresNothing) {
  FidoArea area;
  FidoMsgBase base(area.files());
  // The directory does not exist, so StartNewMsg already fails with 1001. A setter called after
  // that must do no harm, and WriteMsg reports the same error again and stores nothing.
  base.SetMsgPath(area.dir() + "/missing");
  base.StartNewMsg();
  EXPECT_EQ(base.error_code(), 1001);
  base.SetFrom("x");
  EXPECT_EQ(base.WriteMsg(), 1001);
  EXPECT_EQ(base.GetMsgCount(), 0u);
}

// Two ways to give up a message: a second StartNewMsg drops the first, and destroying the base
// drops the second. The inner block ends the base's life before the directory is listed, and kAny
// would show a leftover temporary file as well.
TEST(FidoStoreTest, UnfinishedMessageLeavesNoFile) {
  FidoArea area;
  {
    auto base = area.Open();
    base->StartNewMsg();
    base->WriteLine("never stored");
    base->StartNewMsg();
    base->WriteLine("never stored either");
  }
  EXPECT_TRUE(FindFiles(area.dir(), "*", EntryKind::kAny).empty());
}

// On a message that is already stored, the flag setters change the file directly; no WriteMsg or
// other saving call follows them.
TEST(FidoUpdateTest, SettersMarkAStoredMessageAtOnce) {
  FidoArea area;
  area.WriteMessage("3.msg", SampleHeader(), "text\r");
  auto base = area.Open();
  // SeekFirst goes to the first message numbered 1 or higher, which is 3 here.
  base->SeekFirst(1);
  base->ReadHeader();
  base->SetReceived(true);
  base->SetAuditRequest(true);
  std::string raw = area.Read("3.msg");
  // The attribute word is at offset 186 of the header, low byte first, and the text begins right
  // after the header at 190.
  EXPECT_EQ(LoadU16(reinterpret_cast<const std::uint8_t*>(raw.data()) + 186),
            msgattr::kReceived | msgattr::kAuditRequest);
  EXPECT_EQ(raw.substr(190), "text\r");
  base->SetReceived(false);
  raw = area.Read("3.msg");
  EXPECT_EQ(static_cast<std::uint8_t>(raw[186]), 0);
}

// The object's copy of a header can be older than the file. A flag setter must change the
// attribute on disk and not write back the old copy, or it would undo another program's edit.
TEST(FidoUpdateTest, SettersWriteOnlyTheirBytes) {
  FidoArea area;
  area.WriteMessage("3.msg", SampleHeader(), "old text\r");
  area.WriteMessage("4.msg", SampleHeader(), "text\r");
  auto base = area.Open();
  base->SeekFirst(3);
  base->ReadHeader();
  // Reading a line first makes sure that the object has already taken in the old text when the
  // file is replaced.
  EXPECT_EQ(base->GetString(79), "old text");
  area.WriteMessage("3.msg", SampleHeader("edited"), "new text from a tosser\r");
  base->SetReceived(true);
  std::string raw = area.Read("3.msg");
  // The subject starts at offset 72, after two name fields of 36 bytes each.
  EXPECT_EQ(raw.substr(72, 6), "edited");
  EXPECT_EQ(raw.substr(190), "new text from a tosser\r");
  EXPECT_EQ(static_cast<std::uint8_t>(raw[186]), msgattr::kReceived);

  base->SeekNext();
  base->ReadHeader();
  ASSERT_TRUE(RemoveFile(area.dir() + "/4.msg").ok());  // deleted by another program
  // The header of message 4 is still loaded, but its file is gone. Setting a flag must not bring
  // the file back.
  base->SetReceived(true);
  EXPECT_FALSE(IsRegularFile(area.dir() + "/4.msg"));
}

// After DeleteMsg the base still stands on the deleted number, so IsDeleted can answer true, while
// the file and the count of messages change at once. The next SeekFirst passes over the gap and
// lands on 4.
TEST(FidoUpdateTest, DeleteMsg) {
  FidoArea area;
  area.WriteMessage("3.msg", SampleHeader(), "");
  area.WriteMessage("4.msg", SampleHeader(), "");
  auto base = area.Open();
  base->SeekFirst(3);
  EXPECT_FALSE(base->IsDeleted());
  base->DeleteMsg();
  EXPECT_TRUE(base->IsDeleted());
  EXPECT_FALSE(IsRegularFile(area.dir() + "/3.msg"));
  EXPECT_EQ(base->GetMsgCount(), 1u);
  base->SeekFirst(1);
  EXPECT_EQ(base->GetMsgNum(), 4u);
}

// A setter must write into the file under the name it already has. If it built a lower-case name
// instead, there would be a second file 5.msg next to 5.MSG, which the count of files would show.
TEST(FidoUpdateTest, UpperCaseFilesAreMessagesToo) {
  FidoArea area;
  area.WriteMessage("5.MSG", SampleHeader("upper"), "");
  auto base = area.Open();
  base->SeekFirst(1);
  EXPECT_EQ(base->GetMsgNum(), 5u);
  base->ReadHeader();
  EXPECT_EQ(base->GetSubj(), "upper");
  base->SetReceived(true);
  EXPECT_EQ(FindFiles(area.dir(), "*", EntryKind::kRegularFile).size(), 1u);
  EXPECT_EQ(static_cast<std::uint8_t>(area.Read("5.MSG")[186]), msgattr::kReceived);
}

// The search passes 1 (empty To) and 2 (already received), then stops at 3 for the name and at 4
// for the alias. Both comparisons ignore case.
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
