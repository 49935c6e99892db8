// The *.MSG message file and the area's last-read files at their published offsets: the
// 190-byte header as a literal image in both directions, a message file stored into an
// empty area byte for byte, and the last-read words.
#include <gtest/gtest.h>

#include "golden/golden_image.h"
#include "msgbase/fido_fixture.h"
#include "msgbase/fido_header.h"
#include "msgbase/fido_lastread.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

using golden::At;
using golden::Image;
using golden::SameBytes;

// Every header field distinct. Dates: the DOS date word first, then the time word, as the
// other FidoNet programs store them: 5 July 1997 14:30:00 is date 0x22E5, time 0x73C0;
// 1 February 2024 23:59:58 is date 0x5841, time 0xBF7D.
const Bytes kHeaderImage = Image(190, {
                                          At(0, "Sam Sysop"),                 // from
                                          At(36, "Joe User"),                 // to
                                          At(72, "Muffins on Friday"),        // subject
                                          At(144, "05 Jul 97  14:30:00"),     // date text
                                          At(164, {0x03, 0x00}),              // times read
                                          At(166, {0x64, 0x00}),              // dest node 100
                                          At(168, {0x38, 0x00}),              // orig node 56
                                          At(170, {0x0C, 0x00}),              // cost 12
                                          At(172, {0xEA, 0x00}),              // orig net 234
                                          At(174, {0xFA, 0x00}),              // dest net 250
                                          At(176, {0xE5, 0x22, 0xC0, 0x73}),  // date written
                                          At(180, {0x41, 0x58, 0x7D, 0xBF}),  // date arrived
                                          At(184, {0x2A, 0x00}),              // reply to 42
                                          At(186, {0x81, 0x01}),              // attribute 0x0181
                                          At(188, {0x2B, 0x00}),              // next reply 43
                                      });

TEST(FidoHeaderGolden, DecodesEveryField) {
  const FidoHeader h = DecodeFidoHeader(kHeaderImage.data(), kHeaderImage.size());
  EXPECT_EQ(h.from, "Sam Sysop");
  EXPECT_EQ(h.to, "Joe User");
  EXPECT_EQ(h.subject, "Muffins on Friday");
  EXPECT_EQ(h.date_text, "05 Jul 97  14:30:00");
  EXPECT_EQ(h.times_read, 3);
  EXPECT_EQ(h.dest_node, 100);
  EXPECT_EQ(h.orig_node, 56);
  EXPECT_EQ(h.cost, 12);
  EXPECT_EQ(h.orig_net, 234);
  EXPECT_EQ(h.dest_net, 250);
  EXPECT_EQ(h.written, (FidoStamp{0x22E5, 0x73C0}));
  EXPECT_EQ(h.arrived, (FidoStamp{0x5841, 0xBF7D}));
  EXPECT_EQ(h.reply_to, 42);
  EXPECT_EQ(h.attribute, 0x0181);
  EXPECT_EQ(h.next_reply, 43);
  EXPECT_EQ(DateTimeOfFidoStamp(h.written), (DateTimeRec{1997, 7, 5, 14, 30, 0}));
  EXPECT_EQ(DateTimeOfFidoStamp(h.arrived), (DateTimeRec{2024, 2, 1, 23, 59, 58}));
}

TEST(FidoHeaderGolden, EncodesEveryField) {
  FidoHeader h;
  h.from = "Sam Sysop";
  h.to = "Joe User";
  h.subject = "Muffins on Friday";
  h.date_text = "05 Jul 97  14:30:00";
  h.times_read = 3, h.dest_node = 100, h.orig_node = 56, h.cost = 12, h.orig_net = 234, h.dest_net = 250;
  h.written = FidoStampOf(DateTimeRec{1997, 7, 5, 14, 30, 0});
  h.arrived = FidoStampOf(DateTimeRec{2024, 2, 1, 23, 59, 58});
  h.reply_to = 42, h.attribute = 0x0181, h.next_reply = 43;
  EXPECT_TRUE(SameBytes(EncodeFidoHeader(h), kHeaderImage));
}

// A private local message stored into an empty area is 1.msg: header, text, NUL.
TEST(FidoStoreGolden, LocalMessageFile) {
  test::FidoArea area;
  auto base = area.Open();
  base->StartNewMsg();
  base->SetLocal(true);
  base->SetPrivate(true);
  base->SetFrom("Sam Sysop");
  base->SetTo("Joe User");
  base->SetSubj("Muffins");
  base->SetDate("07-05-97");
  base->SetTime("14:30");
  base->SetReplyTo(42);
  base->WriteLine("Hi there");
  ASSERT_EQ(base->WriteMsg(), 0);
  base.reset();

  const Bytes expected = Image(190 + 10, {
                                             At(0, "Sam Sysop"),
                                             At(36, "Joe User"),
                                             At(72, "Muffins"),
                                             At(144, "05 Jul 97  14:30:00"),
                                             At(176, {0xE5, 0x22, 0xC0, 0x73}),
                                             At(180, golden::DosDateTimeBytes(area.clock().Now())),
                                             At(184, {0x2A, 0x00}),  // reply to 42
                                             At(186, {0x01, 0x01}),  // private, local
                                             At(190, "Hi there\r"),
                                         });
  Result<Bytes> stored = ReadWholeFile(JoinPath(area.dir(), "1.msg"));
  ASSERT_TRUE(stored.ok());
  EXPECT_TRUE(SameBytes(*stored, expected));
}

// Netmail: nets and nodes in the header words, zones and the origin point in kludge lines.
TEST(FidoStoreGolden, NetmailAddresses) {
  test::FidoArea area;
  auto base = area.Open();
  base->StartNewMsg();
  base->SetMailType(MailType::kNetmail);
  base->SetFrom("Sam Sysop");
  base->SetTo("Joe User");
  base->SetSubj("Net");
  base->SetDate("07-05-97");
  base->SetTime("14:30");
  base->SetOrig(NetAddress{1, 234, 56, 7});
  base->SetDest(NetAddress{2, 250, 100, 0});
  base->WriteLine("Hi");
  ASSERT_EQ(base->WriteMsg(), 0);
  base.reset();
  Result<Bytes> stored = ReadWholeFile(JoinPath(area.dir(), "1.msg"));
  ASSERT_TRUE(stored.ok());
  const Bytes& b = *stored;
  ASSERT_GE(b.size(), 190u);
  EXPECT_TRUE(SameBytes(Bytes(b.begin() + 166, b.begin() + 176),
                        Bytes{0x64, 0x00, 0x38, 0x00, 0x00, 0x00, 0xEA, 0x00, 0xFA, 0x00}));
  const std::string text(b.begin() + 190, b.end());
  EXPECT_NE(text.find("\x01INTL 2:250/100 1:234/56\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\x01"
                      "FMPT 7\r"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.back(), '\0');
}

// Slot 0 in "lastread" at offset 0; slot s in "lastread.bbs" at s * 2; u16 message numbers.
TEST(FidoLastReadGolden, WordsAtTheirSlots) {
  test::FidoArea area;
  FidoLastRead lastread(area.files(), area.dir());
  ASSERT_EQ(lastread.Set(0, 0x0102), 0);
  ASSERT_EQ(lastread.Set(3, 0x0A0B), 0);
  EXPECT_TRUE(SameBytes(*ReadWholeFile(JoinPath(area.dir(), "lastread")), Bytes{0x02, 0x01}));
  EXPECT_TRUE(
      SameBytes(*ReadWholeFile(JoinPath(area.dir(), "lastread.bbs")), Image(8, {At(6, {0x0B, 0x0A})})));
  area.tmp().Write("lastread.bbs", std::string("\x00\x00\x07\x00\x00\x00\x34\x12\x99", 9));
  EXPECT_EQ(lastread.Get(1), 7);
  EXPECT_EQ(lastread.Get(3), 0x1234);
  EXPECT_EQ(lastread.Get(4), 0);  // the odd last byte holds no word
}

}  // namespace
}  // namespace plim
