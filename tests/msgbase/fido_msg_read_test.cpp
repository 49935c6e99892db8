// FidoMsgBase over real directories: scanning, positioning, reading headers and texts,
// damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fido_fixture.h"
#include "msgbase/fido_date_text.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

using test::FidoArea;
using test::Post;
using test::SampleHeader;

// Names whose stem is not a plain number in range are passed over, which leaves 1, 2 and 7.
// Seeking forward accepts the next higher number when the one asked for is absent, and seeking
// past either end clears SeekFound.
TEST(FidoScanTest, CountsOnlyMessageFilesAndPositions) {
  FidoArea area;
  for (const char* name :
       {"1.MSG", "2.MSG", "7.MSG", "README.TXT", "0.MSG", "32000.MSG", "ABC.MSG", "5.tmp.msg"})
    area.WriteMessage(name, SampleHeader(), "x");
  auto base = area.Open();
  EXPECT_EQ(base->GetMsgCount(), 3u);
  EXPECT_EQ(base->GetHighMsgNum(), 7u);
  base->SeekFirst(3);
  EXPECT_TRUE(base->SeekFound());
  EXPECT_EQ(base->GetMsgNum(), 7u);
  base->SeekNext();
  EXPECT_FALSE(base->SeekFound());
  // No current message is shown as number 0; the highest existing number is kept apart from it.
  EXPECT_EQ(base->GetMsgNum(), 0u);
  EXPECT_EQ(base->GetLastExistingNum(), 7u);
  base->SeekFirst(7);
  base->SeekPrior();
  EXPECT_EQ(base->GetMsgNum(), 2u);
  base->SeekPrior();
  base->SeekPrior();
  EXPECT_FALSE(base->SeekFound());
  base->SetPosition(40000);  // taken unchanged, found nowhere after it
  base->SeekNext();
  EXPECT_FALSE(base->SeekFound());
}

TEST(FidoScanTest, DoorPathsAndCaseVariants) {
  FidoArea area;
  // The two spellings of message 5 carry different texts, so the text read back shows which file
  // was chosen.
  area.tmp().Write("Muffin/5.MSG", std::string(190, '\0') + "upper");
  area.tmp().Write("Muffin/5.msg", std::string(190, '\0') + "lower");
  area.tmp().Write("Muffin/6.Msg", std::string(190, '\0') + "mixed");
  area.paths().SetDrive('X', area.dir());
  FidoMsgBase base(area.files());
  base.SetMsgPath("X:\\MUFFIN\\");
  ASSERT_TRUE(base.MsgBaseExists());
  ASSERT_EQ(base.OpenMsgBase(), 0);
  EXPECT_EQ(base.GetMsgCount(), 2u);
  base.SeekFirst(1);
  base.ReadHeader();
  EXPECT_EQ(base.GetString(79), "lower");  // the name other Linux programs see
  base.SeekNext();
  base.ReadHeader();
  EXPECT_EQ(base.GetString(79), "mixed");
  // The highest number is 6, so this becomes 7, in the existing Muffin directory under a
  // lower-case file name.
  ASSERT_EQ(Post(base, "new"), 0);
  EXPECT_EQ(base.GetMsgNum(), 7u);
  EXPECT_EQ(area.Read("Muffin/7.msg").substr(190, 4), "Body");
}

TEST(FidoScanTest, NoPathTouchesNothing) {
  FidoArea area;
  FidoMsgBase base(area.files());
  base.SetLastRead(0, 5);
  EXPECT_EQ(base.GetLastRead(0), 0u);
  base.SetPosition(1);
  base.ReadHeader();
  EXPECT_EQ(base.error_code(), 200);
  base.DeleteMsg();
  // The path is relative on purpose: a last-read file written with no area path would appear in
  // the working directory.
  EXPECT_FALSE(IsRegularFile("lastread"));
}

TEST(FidoScanTest, MissingDirectoryAndEmptyBase) {
  FidoArea area;
  FidoMsgBase base(area.files());
  base.SetMsgPath(area.dir() + "/nothere");
  EXPECT_FALSE(base.MsgBaseExists());
  // A missing directory is reported as 500 and is not made by the open; CreateMsgBase makes it.
  EXPECT_EQ(base.OpenMsgBase(), 500);
  EXPECT_EQ(base.CreateMsgBase(0, 0), 0);
  EXPECT_TRUE(base.MsgBaseExists());
  EXPECT_EQ(base.OpenMsgBase(), 0);
  EXPECT_EQ(base.GetLastExistingNum(), 0u);
  EXPECT_EQ(base.GetMsgCount(), 0u);
  ASSERT_EQ(Post(base, "one"), 0);
  base.SetPosition(1);
  base.ReadHeader();
  EXPECT_EQ(base.GetDate(), "07-05-97");
  base.SetPosition(3);
  base.ReadHeader();
  EXPECT_EQ(base.error_code(), 200);
  EXPECT_EQ(base.GetFrom(), "");
  EXPECT_EQ(base.GetDate(), "");  // nothing left over from the message before
  // Non-zero values show that GetOrig clears its argument when no message was read.
  NetAddress orig{1, 2, 3, 4};
  base.GetOrig(orig);
  EXPECT_EQ(orig, NetAddress{});
  EXPECT_EQ(base.GetChar(), 0);
  EXPECT_TRUE(base.EndOfText());
  EXPECT_TRUE(base.IsDeleted());
}

TEST(FidoReadTest, HeaderFieldsZonesAndKludges) {
  FidoArea area;
  FidoHeader h = SampleHeader("Subject line");
  h.cost = 12;
  h.reply_to = 3;
  h.next_reply = 9;
  h.attribute = msgattr::kPrivate | msgattr::kLocal | msgattr::kAuditRequest;
  area.WriteMessage("4.msg", h,
                    "\x01INTL 2:123/4 1:250/100\r\x01"
                    "FMPT 3\r\x01TOPT 8\rHi\r");
  area.WriteMessage("5.msg", SampleHeader(), "No kludges\r");
  // Zone 2 is the fallback for messages without INTL. The first message overrides it for its
  // origin, which INTL puts in zone 1.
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
  // Zones and points of the previous message must not carry over into this one, which has no
  // kludges.
  base->ReadHeader();
  base->GetOrig(orig);
  base->GetDest(dest);
  EXPECT_EQ(orig, (NetAddress{2, 250, 100, 0}));
  EXPECT_EQ(dest, (NetAddress{2, 123, 4, 0}));
}

TEST(FidoReadTest, AMessageTheDoorMayOnlyReadIsRead) {
  // Root ignores permission bits, so the read-only state this test depends on cannot be set up for
  // it.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
  FidoArea area;
  area.WriteMessage("1.msg", SampleHeader(), "Read me\r");
  // With mode 0444 an open for reading and writing fails, so ReadHeader has to manage with read
  // access alone.
  ASSERT_EQ(::chmod(area.tmp().Sub("1.msg").c_str(), 0444), 0);
  auto base = area.Open();
  base->SeekFirst(1);
  base->ReadHeader();
  EXPECT_EQ(base->error_code(), 0);
  EXPECT_EQ(base->GetFrom(), "Ann Sender");
  EXPECT_EQ(base->GetString(79), "Read me");
  base->SetReceived(true);  // cannot be marked: the file stays as it was
  EXPECT_EQ(area.Read("1.msg").substr(190), "Read me\r");
}

TEST(FidoReadTest, AFifoInPlaceOfAMessageDoesNotStallTheReader) {
  FidoArea area;
  area.WriteMessage("1.msg", SampleHeader(), "First\r");
  area.WriteMessage("2.msg", SampleHeader(), "Second\r");
  auto base = area.Open();
  // Between the scan and the read another local user puts a FIFO in its place.
  ASSERT_EQ(::unlink(area.tmp().Sub("2.msg").c_str()), 0);
  // A plain open of a FIFO for reading waits for a writer, and none ever comes here. The base
  // still lists message 2 from its scan, so ReadHeader does meet the FIFO.
  ASSERT_EQ(::mkfifo(area.tmp().Sub("2.msg").c_str(), 0644), 0);
  base->SeekFirst(2);
  base->ReadHeader();  // returns at once: nothing to read
  EXPECT_EQ(base->GetString(79), "");
  EXPECT_TRUE(base->EndOfText());
}

TEST(FidoReadTest, UnparsableDateText) {
  FidoArea area;
  FidoHeader h = SampleHeader();
  h.date_text = "garbage";
  area.WriteMessage("1.msg", h, "");
  auto base = area.Open();
  base->SeekFirst(1);
  base->ReadHeader();
  EXPECT_EQ(base->GetDate(), "09-06-89");
  EXPECT_EQ(base->GetTime(), "19:76");
}

// Reads the text of message 1 with GetString(max_len) until the end.
std::vector<std::pair<std::string, bool>> Lines(FidoArea& area, const std::string& text,
                                                std::uint16_t max_len) {
  area.WriteMessage("1.msg", SampleHeader(), text);
  auto base = area.Open();
  base->SeekFirst(1);
  base->ReadHeader();
  std::vector<std::pair<std::string, bool>> out;
  // The end is known only after a call has reached it, so the list closes with that last call's
  // line. The guard bounds the loop if GetString stops advancing.
  for (int guard = 0; guard < 1000 && !base->EndOfText(); ++guard) {
    std::string line = base->GetString(max_len);
    out.emplace_back(line, base->WasWrap());
  }
  return out;
}

TEST(FidoTextTest, GetStringWrapsAtSpaces) {
  FidoArea area;
  using L = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(Lines(area, "abc def ghij\r", 10), (L{{"abc def ", true}, {"ghij", false}, {"", true}}));
  // After a wrapped line one leading blank is the wrap's; a second one is text.
  EXPECT_EQ(Lines(area, "abcdefgh   ij\r", 9), (L{{"abcdefgh ", true}, {" ij", false}, {"", true}}));
  // The first blank fills the line to its 9 bytes and the second is swallowed by the wrap.
  EXPECT_EQ(Lines(area, "abcdefgh  ij\r", 9), (L{{"abcdefgh ", true}, {"ij", false}, {"", true}}));
  // A line ended by CR does not eat the next line's blank.
  EXPECT_EQ(Lines(area, "ab\r cd\r", 9), (L{{"ab", false}, {" cd", false}, {"", true}}));
  // No blank: exactly max_len bytes, the next call goes on with the following byte.
  EXPECT_EQ(Lines(area, "abcdefghijkl\r", 5),
            (L{{"abcde", true}, {"fghij", true}, {"kl", false}, {"", true}}));
  // LF, soft CR and NUL never reach a line; the text ends at its NUL.
  EXPECT_EQ(Lines(area,
                  "a\nb\x8d"
                  "c\r\nd\0hidden\r",
                  79),
            (L{{"abc", false}, {"d", true}}));
  EXPECT_EQ(Lines(area, "", 79), (L{{"", true}}));
}

TEST(FidoTextTest, LinesAreCappedAt254Bytes) {
  FidoArea area;
  // 255 is lowered to 254, which leaves 46 bytes for the second line; the third is the empty one
  // at the end of the text.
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
  for (int i = 0; text.size() < 100000; ++i) text += "Line " + std::to_string(i) + " of a long message\r";
  area.WriteMessage("1.msg", SampleHeader(), text);
  auto base = area.Open();
  base->SeekFirst(1);
  base->ReadHeader();
  std::string back;
  // The call that hits the end returns no text byte, so EndOfText is tested between reading a
  // character and appending it.
  for (char c = base->GetChar(); !base->EndOfText(); c = base->GetChar()) back.push_back(c);
  EXPECT_EQ(back, text);
  base->RewindText();
  EXPECT_EQ(base->GetTextPos(), 190u);
  std::string lines;
  while (!base->EndOfText()) {
    std::string line = base->GetString(79);
    // The last call returns the empty rest after the final CR. It is left out because its added CR
    // would make the result one byte longer than the text. The generated lines are far shorter
    // than 79, so no wrap interferes.
    if (!base->EndOfText()) lines += line + "\r";
  }
  EXPECT_EQ(lines, text);  // lines across every 4000-byte window boundary
}

// The byte-by-byte rule of GetString (ReadWrappedLine) over the base's GetChar and text
// position: the reference the block reader must match.
struct CharByChar {
  // A reference, so reading through this adapter moves the base's own text position, which the
  // test compares afterwards.
  MessageBase& base;
  std::uint32_t Pos() { return base.GetTextPos(); }
  void SetPos(std::uint32_t p) { base.SetTextPos(p); }
  // The cast makes bytes such as 0x8D compare as positive values where char is signed.
  unsigned char Next() { return static_cast<unsigned char>(base.GetChar()); }
  bool AtEnd() { return base.EndOfText(); }
};

std::string ReferenceLine(FidoMsgBase& base, std::uint16_t max_len, bool* wrap) {
  // The reference needs the same limits as GetString: 0 and anything above 254 mean 254.
  if (max_len == 0 || max_len > 254) max_len = 254;
  CharByChar chars{base};
  return ReadWrappedLine(chars, max_len, *wrap);
}

TEST(FidoTextTest, GetStringMatchesTheByteRuleOnRandomTexts) {
  FidoArea area;
  const char alphabet[] = {'a', 'b', 'c', 'd', ' ', ' ', '\r', '\n', '\x8d', '\x01', 'x', 'y'};
  // The fixed seed gives the same texts on every run, so the round number in a failure message is
  // enough to reproduce it.
  std::uint32_t seed = 12345;
  auto random = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are dropped
    // before the modulo.
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 60; ++round) {
    // Texts up to 20 KB cross the 8 KB blocks; long words make lines wrap without a blank.
    std::string text;
    // Every third round may reach almost 20000 bytes, the others stay below 600. The size is a
    // lower bound, as the last run of w's can overshoot it.
    const std::uint32_t size = random(round % 3 == 0 ? 20000 : 600);
    while (text.size() < size) {
      // About one pick in forty adds a run of up to 299 letters, which can exceed even the
      // 254-byte cap.
      if (random(40) == 0)
        text += std::string(random(300), 'w');
      else
        text.push_back(alphabet[random(sizeof alphabet)]);
    }
    // In about a quarter of the rounds text follows a NUL; neither reader may return it.
    if (random(4) == 0) text += std::string(1, '\0') + "after the end\r";
    area.WriteMessage("1.msg", SampleHeader(), text);
    const std::uint16_t max_len =
        static_cast<std::uint16_t>(std::vector<int>{0, 1, 5, 40, 79, 254, 300}[random(7)]);
    // Position and wrap state belong to a base, so each reader gets its own over the same file.
    auto fast = area.Open();
    auto slow = area.Open();
    fast->SeekFirst(1);
    fast->ReadHeader();
    slow->SeekFirst(1);
    slow->ReadHeader();
    // The flag lives outside the loop because whether a leading blank is dropped depends on how
    // the previous line ended.
    bool wrap = false;
    // The loop goes on until both readers are at the end, so one that stops early is caught by the
    // checks.
    for (int line = 0; line < 100000 && !(fast->EndOfText() && slow->EndOfText()); ++line) {
      const std::string expected = ReferenceLine(*slow, max_len, &wrap);
      ASSERT_EQ(fast->GetString(max_len), expected) << "round " << round << " line " << line;
      // Comparing positions after each line finds a reader that returned the right text but
      // consumed a byte too many or too few.
      ASSERT_EQ(fast->GetTextPos(), slow->GetTextPos()) << "round " << round << " line " << line;
      ASSERT_EQ(fast->WasWrap(), wrap);
      ASSERT_EQ(fast->EndOfText(), slow->EndOfText());
    }
  }
}

TEST(FidoReadTest, KludgesAnywhereInTheText) {
  FidoArea area;
  const std::string intl = "\x01INTL 3:1/2 4:5/6\r";
  struct Case {
    std::string text;
    // The destination zone comes first, as in the INTL line itself: "3:1/2 4:5/6" gives 3 and 4.
    std::uint16_t dest_zone, orig_zone;
  } cases[] = {
      {intl, 3, 4},
      {"\n\x8d" + intl, 3, 4},                       // LF and soft CR before byte 1
      {std::string(8100, 'x') + "\r" + intl, 3, 4},  // the line crosses a block boundary
      {std::string(20000, 'y') + "\r" + intl + "end\r", 3, 4},
      {"text \x01INTL 3:1/2 4:5/6\r", 9, 9},        // byte 1 inside a line: text
      {"a\r" + std::string(1, '\0') + intl, 9, 9},  // after the NUL: not the text
      {"\x01INTL 3:1/2 4:5/6", 3, 4},               // the last line needs no CR
  };
  for (const Case& c : cases) {
    area.WriteMessage("1.msg", SampleHeader(), c.text);
    // Zone 9 occurs in no kludge here, so a 9 in the result means that the INTL line was not
    // taken.
    auto base = area.Open({.default_zone = 9});
    base->SeekFirst(1);
    base->ReadHeader();
    NetAddress orig, dest;
    base->GetOrig(orig);
    base->GetDest(dest);
    // The first 40 bytes identify the failing case without printing a text of 20000.
    EXPECT_EQ(dest.zone, c.dest_zone) << c.text.substr(0, 40);
    EXPECT_EQ(orig.zone, c.orig_zone) << c.text.substr(0, 40);
  }
}

TEST(FidoDamageTest, ShortAndBinaryFilesAreReadSafelyAndLeftAlone) {
  FidoArea area;
  area.tmp().Write("1.msg", "short");
  area.tmp().Write("2.msg", "");
  // No field of this header contains a NUL, so the name must end at its field width, 35.
  std::string binary(190, '\xff');
  // Values run from 1 to 255, so the text includes control and high bytes but no NUL that would
  // end it.
  for (int i = 0; i < 5000; ++i) binary.push_back(static_cast<char>((i * 37) % 255 + 1));
  area.tmp().Write("3.msg", binary);
  auto base = area.Open();
  for (std::uint32_t n : {1u, 2u}) {
    base->SetPosition(n);
    base->ReadHeader();
    EXPECT_EQ(base->error_code(), 0);
    EXPECT_EQ(base->GetString(79), "");
    EXPECT_TRUE(base->EndOfText());
    // Marking must not pad a file that is too short to hold the attribute bytes; both are compared
    // with their original contents below.
    base->SetReceived(true);
  }
  EXPECT_EQ(area.Read("1.msg"), "short");
  EXPECT_EQ(area.Read("2.msg"), "");
  base->SetPosition(3);
  base->ReadHeader();
  EXPECT_EQ(base->GetFrom().size(), 35u);
  std::size_t total = 0;
  // The guard allows more calls than the text has bytes, so it stops only a reader that no longer
  // advances.
  for (int guard = 0; guard < 10000 && !base->EndOfText(); ++guard) total += base->GetString(79).size();
  EXPECT_TRUE(base->EndOfText());
  EXPECT_GT(total, 0u);
}

}  // namespace
}  // namespace plim
