// SquishBase on real files: the layout of a new base, the arithmetic of stored frames,
// free-frame reuse, purge, last-read pointers, dates and a round trip of every field.
#include <gtest/gtest.h>

#include "msgbase/squish_format.h"
#include "msgbase/squish_test_fixture.h"
#include "platform/host_files.h"

namespace plim {
namespace {

using test::SquishFixture;
using SquishBaseTest = SquishFixture;

// A new base is a data file holding just its 256-byte header, plus an empty index and an empty
// last-read file.
TEST_F(SquishBaseTest, NewBaseLayout) {
  auto b = Create();
  EXPECT_TRUE(IsRegularFile(dir_.Sub("area.sqd")));  // lower-case names for new files
  EXPECT_TRUE(IsRegularFile(dir_.Sub("area.sqi")));
  EXPECT_TRUE(IsRegularFile(dir_.Sub("area.sql")));
  Bytes d = Data();
  ASSERT_EQ(d.size(), 256u);
  EXPECT_EQ(LoadU16(&d[0]), 256);
  EXPECT_EQ(LoadU32(&d[4]), 0u);      // num_msg
  // The number the next message will get: it is 1 here and 2 after one store.
  EXPECT_EQ(LoadU32(&d[20]), 1u);     // uid
  // Where the next new frame would go, which in a base without frames is right after the header.
  EXPECT_EQ(LoadU32(&d[120]), 256u);  // end_frame
  EXPECT_EQ(LoadU16(&d[130]), 28);    // sz_sqhdr
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[24])), BasePath().substr(0, 77));
  EXPECT_EQ(Index().size(), 0u);
  EXPECT_EQ(*FileSize(dir_.Sub("area.sql")), 0u);
  // With no current message, the message number is all ones, not 0.
  EXPECT_EQ(b->GetMsgNum(), 0xFFFFFFFFu);
  EXPECT_FALSE(b->SeekFound());
  EXPECT_EQ(b->GetLastExistingNum(), 0u);
}

// Follows the sizes of one stored message. The text has 10 bytes and a NUL and the message header
// 238, so the frame length is 249. With the 28-byte frame header in front, the file ends at 256 +
// 28 + 249 = 533, which end_frame must match.
TEST_F(SquishBaseTest, StoredFrameArithmetic) {
  auto b = Create();
  ASSERT_EQ(Store(*b, "All", "Hi", "0123456789"), 0);
  Bytes d = Data();
  // The chain of stored frames has one member, so its first and last frame are the same.
  EXPECT_EQ(LoadU32(&d[104]), 256u);  // begin_frame
  EXPECT_EQ(LoadU32(&d[108]), 256u);  // last_frame
  EXPECT_EQ(LoadU32(&d[120]), 256u + 28 + 249);
  EXPECT_EQ(LoadU32(&d[4]), 1u);
  EXPECT_EQ(LoadU32(&d[20]), 2u);
  SquishFrameHeader f = DecodeSquishFrameHeader(&d[256]);
  EXPECT_EQ(f.id, kSquishFrameId);
  EXPECT_EQ(f.msg_length, 249u);
  EXPECT_EQ(f.frame_length, 249u);
  EXPECT_EQ(f.clen, 0u);
  EXPECT_EQ(d.size(), 256u + 28 + 249);
  Bytes idx = Index();
  // One index entry takes 12 bytes: the frame's offset in the data file, the message number and
  // the hash of the To name.
  ASSERT_EQ(idx.size(), 12u);
  EXPECT_EQ(LoadU32(&idx[0]), 256u);
  EXPECT_EQ(LoadU32(&idx[4]), 1u);
  EXPECT_EQ(LoadU32(&idx[8]), SquishHash("All"));
  ExpectConsistent();
}

// A deleted frame of length 259 is offered to new messages of several sizes. A text of 20 needs
// the same 259 bytes and is not placed there; 19 needs 258 and is. Equal length is therefore not
// enough for reuse.
TEST_F(SquishBaseTest, FreeFrameReusedOnlyWhenStrictlyLonger) {
  struct Case {
    std::size_t new_text;
    bool reused;
  };
  for (Case c : {Case{20, false}, Case{19, true}, Case{5, true}, Case{21, false}}) {
    SCOPED_TRACE(c.new_text);
    (void)RemoveFile(BasePath() + ".sqd");
    (void)RemoveFile(BasePath() + ".sqi");
    auto b = Create();
    ASSERT_EQ(Store(*b, "A", "s", std::string(20, 'x')), 0);  // frame_length 20 + 1 + 238
    // This message stays, so the freed frame lies between the header and a live frame.
    ASSERT_EQ(Store(*b, "B", "s", "keep"), 0);
    b->SeekFirst(1);
    b->ReadHeader();
    b->DeleteMsg();
    ExpectConsistent();
    ASSERT_EQ(Store(*b, "C", "s", std::string(c.new_text, 'y')), 0);
    Bytes idx = Index();
    // The deleted message's entry has left the index, so the new message has the second entry, at
    // byte 12. Offset 256 there means that it took over the first frame.
    EXPECT_EQ(LoadU32(&idx[12]) == 256u, c.reused);
    Bytes d = Data();
    // Head of the list of free frames: 0 once the single free frame is taken, still 256 when the
    // new message was added at the end.
    EXPECT_EQ(LoadU32(&d[112]), c.reused ? 0u : 256u);  // free_frame
    ExpectConsistent();
  }
}

// The base is limited to three messages and then told to spare the first one. The fourth store
// must drop a message, and it drops number 2, the oldest one not spared. The inner block closes
// the new base before its file is patched, and the base opened afterwards sees the patched value.
TEST_F(SquishBaseTest, PurgeKeepsSkippedAndDropsNextOldest) {
  { auto b = Create(3); }
  PatchU32(".sqd", 12, 1);  // skip_msg 1
  auto b = Open();
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Store(*b, "All", "m" + std::to_string(i + 1), "text"), 0);
  ExpectConsistent();
  b->SeekFirst(0);
  std::vector<std::uint32_t> nums;
  while (b->SeekFound()) {
    nums.push_back(b->GetMsgNum());
    b->SeekNext();
  }
  EXPECT_EQ(nums, (std::vector<std::uint32_t>{1, 3, 4}));
  EXPECT_EQ(b->GetMsgCount(), 3u);
}

// The last-read file is an array of 32-bit message numbers indexed by user. Setting user 10 writes
// at offset 40, so the file grows to 44 bytes, and the slots before it are filled with zeros.
// Reading a slot beyond the end of the file gives 0 and is no error.
TEST_F(SquishBaseTest, LastReadFileGrows) {
  auto b = Create();
  EXPECT_EQ(b->GetLastRead(5), 0u);
  b->SetLastRead(10, 0x01020304);
  EXPECT_EQ(*FileSize(dir_.Sub("area.sql")), 44u);
  Bytes l = *ReadWholeFile(dir_.Sub("area.sql"));
  EXPECT_EQ(LoadU32(&l[40]), 0x01020304u);
  EXPECT_EQ(LoadU32(&l[0]), 0u);
  EXPECT_EQ(b->GetLastRead(10), 0x01020304u);
  EXPECT_EQ(b->GetLastRead(11), 0u);
}

// Two-digit years on either side of the century: 99 must become 1999 and 00 must become 2000, both
// in the text date and in the packed stamp.
TEST_F(SquishBaseTest, DatesFromTexts) {
  struct Case {
    const char* date;
    const char* time;
    const char* ftsc;
    int year;
  };
  for (Case c : {Case{"12-31-99", "23:59", "31 Dec 99  23:59:00", 1999},
                 Case{"01-01-00", "00:00", "01 Jan 00  00:00:00", 2000}}) {
    auto b = Create();
    b->StartNewMsg();
    b->SetTo("x");
    b->SetDate(c.date);
    b->SetTime(c.time);
    ASSERT_EQ(b->WriteMsg(), 0);
    auto r = Open();
    // The files may still hold the message of the round before, so the test goes to the highest
    // number to read the one just stored.
    r->SeekFirst(r->GetHighMsgNum());
    r->ReadHeader();
    EXPECT_EQ(r->GetDate(), c.date);
    // This base gives the time back with its seconds, although SetTime was passed hours and
    // minutes only.
    EXPECT_EQ(r->GetTime(), std::string(c.time) + ":00");
    const auto& m = r->msg_header();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.ftsc_date.data())), c.ftsc);
    // The low word of the stamp is the date, with the years since 1980 in its top seven bits: 1999
    // gives 19 and 2000 gives 20.
    EXPECT_EQ((m.date_written & 0xFFFF) >> 9, static_cast<std::uint32_t>(c.year - 1980));
    // The arrival date is the clock's moment of storing.
    WallTime now = clock_.Now();
    EXPECT_EQ((m.date_arrived & 0xFFFF) >> 9, static_cast<std::uint32_t>(now.year - 1980));
  }
}

// Sets the fields of one message, stores it and reads it back through a second object, so the
// results come from the files. The over-long names and subject check the cutting too.
TEST_F(SquishBaseTest, EveryHeaderFieldRoundTrips) {
  auto b = Create();
  b->StartNewMsg();
  b->SetFrom(std::string(40, 'F'));
  b->SetTo(std::string(40, 'T'));
  b->SetSubj(std::string(80, 'S'));
  b->SetOrig({2, 250, 100, 3});
  b->SetDest({1, 2, 3, 4});
  b->SetReplyTo(77);
  b->SetNextReply(88);
  b->SetDate("07-05-97");
  b->SetTime("14:30");
  b->SetPrivate(true);
  b->SetCrash(true);
  b->SetReceived(true);
  b->SetSent(true);
  b->SetFileAttach(true);
  b->SetKillSent(true);
  b->SetLocal(true);
  b->SetFileRequest(true);
  b->SetReceiptRequest(true);
  b->SetReceipt(true);
  b->SetAuditRequest(true);
  // The one flag given as false; it must read back as false among the flags that are true.
  b->SetExportPending(false);
  b->SetCost(9);
  b->WriteLine("line one");
  b->WriteString("two");
  ASSERT_EQ(b->WriteMsg(), 0);

  auto r = Open();
  r->SeekFirst(1);
  ASSERT_TRUE(r->SeekFound());
  r->ReadHeader();
  // The name fields keep 35 characters and their NUL.
  EXPECT_EQ(r->GetFrom(), std::string(35, 'F'));
  EXPECT_EQ(r->GetTo(), std::string(35, 'T'));
  EXPECT_EQ(r->GetSubj(), std::string(71, 'S'));
  NetAddress o, d;
  r->GetOrig(o);
  r->GetDest(d);
  EXPECT_EQ(o, (NetAddress{2, 250, 100, 3}));
  EXPECT_EQ(d, (NetAddress{1, 2, 3, 4}));
  EXPECT_EQ(r->GetReplyTo(), 77u);
  EXPECT_EQ(r->GetNextReply(), 88u);
  EXPECT_EQ(r->GetDate(), "07-05-97");
  EXPECT_EQ(r->GetTime(), "14:30:00");
  EXPECT_TRUE(r->IsPrivate() && r->IsCrash() && r->IsReceived() && r->IsSent() && r->IsFileAttach() &&
              r->IsKillSent() && r->IsLocal() && r->IsFileRequest() && r->IsReceiptRequest() &&
              r->IsReceipt() && r->IsAuditRequest());
  EXPECT_FALSE(r->IsExportPending());
  // The eleven flags set above, together with 0x10000, make 0x1799F. The whole word is compared,
  // so a stray extra bit would fail the test too.
  EXPECT_EQ(r->msg_header().attr, 0x17FFFu & (0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0080 | 0x0100 |
                                              0x0800 | 0x1000 | 0x2000 | 0x4000 | 0x10000));
  // The cost does not survive storing: 9 was set and 0 comes back.
  EXPECT_EQ(r->GetCost(), 0);
  // WriteLine ends its text with a CR and WriteString adds nothing, so the last line has none.
  EXPECT_EQ(ReadText(*r), "line one\rtwo");
  // ReadText has used up the text, so the position must go back to the start before lines are
  // read.
  r->RewindText();
  EXPECT_EQ(r->GetString(70), "line one");
  EXPECT_EQ(r->GetString(70), "two");
  EXPECT_TRUE(r->EndOfText());
}

// Rewriting a header must leave alone the reply slots it has no value for, since other programs
// use them, and it must bring the index hash into line with the received flag.
TEST_F(SquishBaseTest, RewriteHeaderKeepsOtherReplySlotsAndSetsHash) {
  auto b = Create();
  ASSERT_EQ(Store(*b, "Joe", "s", "t"), 0);
  ASSERT_EQ(Store(*b, "Ann", "s", "t"), 0);
  // Another program keeps data in the second reply slot of the first message.
  PatchU32(".sqd", 256 + 28 + 178 + 4, 0xCAFEBABE);
  // Opened after the patch, so that the header is read with the foreign value in it.
  auto r = Open();
  r->SeekFirst(1);
  r->ReadHeader();
  r->SetNextReply(5);
  r->SetReceived(true);
  r->RewriteHeader();
  Bytes d = Data();
  // The reply slots begin 178 bytes into the message header, which itself follows the 256-byte
  // file header and the 28-byte frame header. SetNextReply goes to the first slot; the second,
  // four bytes on, keeps its value.
  EXPECT_EQ(LoadU32(&d[256 + 28 + 178]), 5u);
  EXPECT_EQ(LoadU32(&d[256 + 28 + 178 + 4]), 0xCAFEBABEu);
  Bytes idx = Index();
  EXPECT_EQ(LoadU32(&idx[8]), 0u);  // received: hash 0
  // The hash of the second index entry, at 12 + 8: the other message's entry must not change.
  EXPECT_EQ(LoadU32(&idx[20]), SquishHash("Ann"));
  ExpectConsistent();
}

// Control information stands between the message header and the text, and its length clen says
// where the text begins. Reading lines must start behind it.
TEST_F(SquishBaseTest, ControlInformationIsSkipped) {
  auto b = Create();
  ASSERT_EQ(Store(*b, "All", "s", "\x01PID: x\x01MSGID: y\x00Body\r"), 0);
  // Make the first 18 text bytes the control information, as tossers store kludges.
  std::string text = std::string("\x01PID: x\x01MSGID: y", 17) + std::string(1, '\0') + "Body\r";
  b->StartNewMsg();
  b->SetTo("All");
  // Written as plain text at first. The two kludges take 7 and 9 bytes and two NULs follow, which
  // makes the 18 bytes that the patched clen then turns into control information.
  b->WriteString(text);
  ASSERT_EQ(b->WriteMsg(), 0);
  std::uint32_t ofs = LoadU32(&Index()[12]);
  // The clen field is 20 bytes into the frame header.
  PatchU32(".sqd", ofs + 20, 18);  // clen
  auto r = Open();
  r->SeekFirst(2);
  r->ReadHeader();
  EXPECT_EQ(r->GetString(70), "Body");
  // Text positions count from the start of the control information, so after "Body" and its CR the
  // position is 18 + 5 = 23.
  EXPECT_EQ(r->GetTextPos(), 18u + 5);
  // The packet writers reach the kludges through the base's interface.
  EXPECT_EQ(static_cast<MessageBase&>(*r).ControlInfo(), "\x01PID: x\x01MSGID: y");
}

// Kludges are stored as the BBS and tossers store them: in the control information (each
// after byte 1, then a NUL; clen counts them), never in the text; a netmail message gets
// its address kludges there too.
TEST_F(SquishBaseTest, KludgesGoToTheControlInformation) {
  auto b = Create();
  b->StartNewMsg();
  b->SetMailType(MailType::kNetmail);
  b->SetTo("Bob");
  b->SetOrig({2, 250, 100, 3});
  b->SetDest({1, 2, 3, 4});
  b->WriteKludgeLine("\x01MSGID: 2:250/100.3 12345678");
  // Given without the leading byte 1 and with a CR, unlike the line before. Both are stored in the
  // same form, with the byte 1 and without the CR.
  b->WriteKludgeLine("PID: Test\r");
  b->WriteLine("Body");
  ASSERT_EQ(b->WriteMsg(), 0);
  // The address kludges stand before the ones passed in, and INTL names the destination before the
  // origin. The literal is split after \x01 because the F of FMPT would be read as a hex digit.
  const std::string control =
      "\x01INTL 1:2/3 2:250/100\x01"
      "FMPT 3\x01TOPT 4\x01MSGID: 2:250/100.3 12345678\x01PID: Test";
  const std::uint32_t ofs = LoadU32(&Index()[0]);
  const Bytes d = Data();
  const SquishFrameHeader f = DecodeSquishFrameHeader(&d[ofs]);
  EXPECT_EQ(f.clen, control.size() + 1);
  // The message header of 238 bytes, the control information with its NUL, 5 bytes for the body
  // line with its CR, and the NUL that closes the text.
  EXPECT_EQ(f.msg_length, kSquishMsgHeaderLength + control.size() + 1 + 5 + 1);
  EXPECT_EQ(std::string(d.begin() + ofs + 28 + 238, d.begin() + ofs + 28 + 238 + f.clen),
            control + std::string(1, '\0'));

  auto r = Open();
  ASSERT_TRUE(r->ReadHeaderOf(1));
  // The text holds the body alone; a reader sees no kludges unless it asks for them.
  EXPECT_EQ(ReadText(*r), "Body\r");
  EXPECT_EQ(r->ControlInfo(), control);
  EXPECT_EQ(r->GetKludge("MSGID"), "2:250/100.3 12345678");
  EXPECT_EQ(r->GetKludge("INTL"), "1:2/3 2:250/100");
  EXPECT_EQ(r->GetKludge("REPLY"), "");
  ExpectConsistent();
}

// Older tools kept kludges at the top of the text; they are found there too.
TEST_F(SquishBaseTest, KludgesInTheTextAreFoundToo) {
  auto b = Create();
  // The kludges at the top are the ones looked up: GetKludge must return the first MSGID and not
  // the one that follows the ordinary line.
  ASSERT_EQ(Store(*b, "All", "s", "\x01MSGID: 1:2/3 abcd\r\x01PID: x\rHello\r\x01MSGID: late\r"), 0);
  b->StartNewMsg();
  b->WriteKludgeLine("\x01PID: y");
  b->WriteString("\x01MSGID: in text\rHi\r");
  ASSERT_EQ(b->WriteMsg(), 0);
  auto r = Open();
  ASSERT_TRUE(r->ReadHeaderOf(1));
  EXPECT_EQ(r->GetKludge("MSGID"), "1:2/3 abcd");
  EXPECT_EQ(r->GetKludge("TOPT"), "");
  ASSERT_TRUE(r->ReadHeaderOf(2));
  // In this message PID is in the control information and MSGID is at the top of the text, so one
  // lookup has to cover both places.
  EXPECT_EQ(r->GetKludge("PID"), "y");
  EXPECT_EQ(r->GetKludge("MSGID"), "in text");
}

// ReadHeaderOf wants the exact number. After 2 is deleted, asking for 2 returns false and does not
// move on to 3, and 0 or a number above the highest fails as well. A failed lookup does not hinder
// the next one, even for an earlier message.
TEST_F(SquishBaseTest, ReadHeaderOfFindsANumberOrNothing) {
  auto b = Create();
  for (const char* s : {"one", "two", "three"}) ASSERT_EQ(Store(*b, "All", s, "t"), 0);
  b->SeekFirst(2);
  b->ReadHeader();
  b->DeleteMsg();
  EXPECT_TRUE(b->ReadHeaderOf(3));
  EXPECT_EQ(b->GetSubj(), "three");
  EXPECT_FALSE(b->ReadHeaderOf(2));
  EXPECT_FALSE(b->ReadHeaderOf(0));
  EXPECT_FALSE(b->ReadHeaderOf(99));
  EXPECT_TRUE(b->ReadHeaderOf(1));
  EXPECT_EQ(b->GetSubj(), "one");
}

TEST_F(SquishBaseTest, SetMsgPathCutsExtensionOfLastComponentOnly) {
  SquishBase b(files_);
  // The directory name has a dot too. Cutting at the wrong dot would turn the path into /srv/my
  // and lose the rest.
  b.SetMsgPath("/srv/my.bbs/msg/muffin.sqd");
  EXPECT_EQ(b.path(), "/srv/my.bbs/msg/muffin");
  b.SetMsgPath("/srv/my.bbs/msg/muffin");
  EXPECT_EQ(b.path(), "/srv/my.bbs/msg/muffin");
}

TEST_F(SquishBaseTest, ExistingUpperCaseFilesAreUsed) {
  // An empty data file under an upper-case name: creating the base must fill this file instead of
  // making a second one beside it.
  dir_.Write("AREA.SQD", "");
  {
    auto b = Create();  // creates the header in AREA.SQD, and area.sqi / area.sql
    ASSERT_EQ(Store(*b, "All", "s", "hello"), 0);
  }
  EXPECT_FALSE(IsRegularFile(dir_.Sub("area.sqd")) && FindFiles(dir_.path(), "area.sqd").size() > 1);
  // The pattern ignores case, so a single match means that the upper-case file is still the only
  // data file.
  EXPECT_EQ(FindFiles(dir_.path(), "*.sqd").size(), 1u);
  auto r = Open();
  r->SeekFirst(1);
  ASSERT_TRUE(r->SeekFound());
  r->ReadHeader();
  EXPECT_EQ(ReadText(*r), "hello");
}

// While the base is open, CreateMsgBase refuses with kOpen. Once it is closed the call succeeds,
// but it keeps what is there, as the count of one message shows.
TEST_F(SquishBaseTest, CreateLeavesExistingBaseAlone) {
  auto b = Create();
  ASSERT_EQ(Store(*b, "All", "s", "hello"), 0);
  EXPECT_EQ(b->CreateMsgBase(0, 0), squish_error::kOpen);
  b->CloseMsgBase();
  EXPECT_EQ(b->CreateMsgBase(0, 0), 0);
  ExpectConsistent();
  EXPECT_EQ(Open()->GetMsgCount(), 1u);
}

// One text of 100000 bytes, more than a 16-bit length can hold, then 5300 small messages. The long
// text must still read back whole, and the last message must be found by its number.
TEST_F(SquishBaseTest, BigBaseAndLongTextsHaveNoLimits) {
  auto b = Create();
  std::string big(100000, 'a');
  for (std::size_t i = 79; i < big.size(); i += 80) big[i] = '\r';
  ASSERT_EQ(Store(*b, "All", "big", big), 0);
  for (int i = 0; i < 5300; ++i) ASSERT_EQ(Store(*b, "All", "n", "x"), 0) << i;
  auto r = Open();
  EXPECT_EQ(r->GetMsgCount(), 5301u);
  r->SeekFirst(1);
  r->ReadHeader();
  EXPECT_EQ(ReadText(*r), big);
  r->SeekFirst(5301);
  EXPECT_EQ(r->GetMsgNum(), 5301u);
  EXPECT_EQ(r->GetLastExistingNum(), 5301u);
  ExpectConsistent();
}

// Messages 1 and 3 match the name and 4 the alias, whatever their case; 2 belongs to someone else
// and is passed over.
TEST_F(SquishBaseTest, FindsMessagesForUser) {
  auto b = Create();
  ASSERT_EQ(Store(*b, "Joe User", "1", "t"), 0);
  ASSERT_EQ(Store(*b, "Someone", "2", "t"), 0);
  ASSERT_EQ(Store(*b, "JOE USER", "3", "t"), 0);
  ASSERT_EQ(Store(*b, "Alias", "4", "t"), 0);
  auto r = Open();
  std::vector<std::string> found;
  for (r->FirstForUser("joe user", "alias"); r->ForUserFound(); r->NextForUser())
    found.push_back(r->GetSubj());
  EXPECT_EQ(found, (std::vector<std::string>{"1", "3", "4"}));
}

TEST_F(SquishBaseTest, StoreFailsWithFiveWhileLockHeldElsewhere) {
  auto b = Create();
  // A second handle locks the first byte of the data file, as another program would during its own
  // store.
  auto other = HostFileSystem().Open(BasePath() + ".sqd", OpenMode::kReadWrite);
  ASSERT_TRUE(other.ok());
  ASSERT_TRUE(other->TryLock(0, 1).ok());
  std::int64_t before = clock_.MonotonicMs();
  EXPECT_EQ(Store(*b, "All", "s", "t"), squish_error::kNotLocked);
  EXPECT_EQ(clock_.MonotonicMs() - before, 149 * 100);  // 150 attempts 100 ms apart
  ASSERT_TRUE(other->Unlock(0, 1).ok());
  // The same object can store once the lock is released, so the failed attempt has left it in a
  // usable state.
  EXPECT_EQ(Store(*b, "All", "s", "t"), 0);
  ExpectConsistent();
}

// Runs the shared line reading over a stored message: a kludge line that is skipped, a line cut
// after its last space, and a ten-letter word followed by two spaces, of which one is dropped at
// the wrap.
TEST_F(SquishBaseTest, GetStringWrapsAndSkipsKludgesInTheText) {
  auto b = Create();
  ASSERT_EQ(Store(*b, "All", "s", std::string("\x01PID: x\rabc def ghij\rabcdefghij  klm\r")), 0);
  auto r = Open();
  r->SeekFirst(1);
  r->ReadHeader();
  r->RewindText();
  EXPECT_EQ(r->GetNoKludgeString(10), "abc def ");
  EXPECT_TRUE(r->WasWrap());
  EXPECT_EQ(r->GetString(10), "ghij");
  EXPECT_FALSE(r->WasWrap());
  EXPECT_EQ(r->GetString(10), "abcdefghij");
  EXPECT_EQ(r->GetString(10), " klm");
  // The text ends with a CR, so the end shows only when one more read is tried, and that read
  // gives an empty line.
  EXPECT_EQ(r->GetString(10), "");
  EXPECT_TRUE(r->EndOfText());
}

}  // namespace
}  // namespace plim
