// The Squish base at its published offsets: the name hash of the index (values computed
// by the reference message-base library), the base header, frame header, index record and
// message header as literal images in both directions, and a whole base on disk after one
// stored message.
#include <gtest/gtest.h>

#include "golden/golden_image.h"
#include "msgbase/squish_base.h"
#include "msgbase/squish_format.h"
#include "msgbase/squish_msg_header.h"
#include "msgbase/squish_test_fixture.h"

namespace plim {
namespace {

using golden::At;
using golden::Image;
using golden::SameBytes;

TEST(SquishHashGolden, ValuesOfTheReferenceLibrary) {
  struct Case {
    const char* name;
    std::uint32_t hash;
  };
  const Case cases[] = {
      {"", 0x00000000},         {"All", 0x0000682C},
      {"Joe User", 0x1577CFD2}, {"JOE USER", 0x1577CFD2},  // the hash ignores letter case
      {"joe user", 0x1577CFD2}, {"Bartholomew Maximilian Featherstone", 0x7EDC10F5},
  };
  for (const Case& c : cases) EXPECT_EQ(SquishHash(c.name), c.hash) << '"' << c.name << '"';
}

// The reference library walks the name through a signed char, so a code-page byte of 0x80
// or above is added sign-extended (0x81 adds 0xFFFFFF81), and tolower changes only A-Z.
TEST(SquishHashGolden, CodePageBytesAddSignExtended) {
  EXPECT_EQ(SquishHash("\x81"), 0x7FFFFFF1u);
  EXPECT_EQ(SquishHash("J\x81rgen M\x94ller"), 0x66EC0EE2u);
  // CP437 A-umlaut (0x8E) and a-umlaut (0x84) are not folded into one.
  EXPECT_EQ(SquishHash("\x8E"), 0x7FFFFFFEu);
  EXPECT_EQ(SquishHash("\x84"), 0x7FFFFFF4u);
}

// A base header with every field distinct.
Bytes BaseHeaderImage() {
  return Image(256, {
                        At(0, {0x00, 0x01}),                // len 256
                        At(4, {0x03, 0x00, 0x00, 0x00}),    // num_msg 3
                        At(8, {0x04, 0x00, 0x00, 0x00}),    // high_msg 4
                        At(12, {0x01, 0x00, 0x00, 0x00}),   // skip_msg 1
                        At(16, {0x02, 0x00, 0x00, 0x00}),   // high_water 2
                        At(20, {0x07, 0x00, 0x00, 0x00}),   // uid 7
                        At(24, "/srv/bbs/msg/muffin"),      // base name
                        At(104, {0x00, 0x01, 0x00, 0x00}),  // begin_frame 0x100
                        At(108, {0x40, 0x03, 0x00, 0x00}),  // last_frame 0x340
                        At(112, {0x20, 0x02, 0x00, 0x00}),  // free_frame 0x220
                        At(116, {0x80, 0x02, 0x00, 0x00}),  // last_free_frame 0x280
                        At(120, {0x00, 0x04, 0x00, 0x00}),  // end_frame 0x400
                        At(124, {0xC8, 0x00, 0x00, 0x00}),  // max_msg 200
                        At(128, {0x0E, 0x00}),              // keep_days 14
                        At(130, {0x1C, 0x00}),              // sz_sqhdr 28
                        At(200, {0xAB, 0xCD}),              // reserved bytes of another program
                    });
}

TEST(SquishBaseHeaderGolden, DecodesEveryField) {
  const SquishBaseHeader h = DecodeSquishBaseHeader(BaseHeaderImage());
  EXPECT_EQ(h.len, 256);
  EXPECT_EQ(h.num_msg, 3u);
  EXPECT_EQ(h.high_msg, 4u);
  EXPECT_EQ(h.skip_msg, 1u);
  EXPECT_EQ(h.high_water, 2u);
  EXPECT_EQ(h.uid, 7u);
  EXPECT_EQ(h.base, "/srv/bbs/msg/muffin");
  EXPECT_EQ(h.begin_frame, 0x100u);
  EXPECT_EQ(h.last_frame, 0x340u);
  EXPECT_EQ(h.free_frame, 0x220u);
  EXPECT_EQ(h.last_free_frame, 0x280u);
  EXPECT_EQ(h.end_frame, 0x400u);
  EXPECT_EQ(h.max_msg, 200u);
  EXPECT_EQ(h.keep_days, 14);
  EXPECT_EQ(h.sz_sqhdr, 28);
}

TEST(SquishBaseHeaderGolden, EncodesEveryFieldAndKeepsOtherBytes) {
  SquishBaseHeader h = DecodeSquishBaseHeader(BaseHeaderImage());
  EXPECT_TRUE(SameBytes(EncodeSquishBaseHeader(h), BaseHeaderImage()));

  SquishBaseHeader fresh;
  fresh.raw = Bytes(256, 0);
  fresh.len = 256;
  fresh.num_msg = 3, fresh.high_msg = 4, fresh.skip_msg = 1, fresh.high_water = 2, fresh.uid = 7;
  fresh.begin_frame = 0x100, fresh.last_frame = 0x340, fresh.free_frame = 0x220,
  fresh.last_free_frame = 0x280;
  fresh.end_frame = 0x400, fresh.max_msg = 200, fresh.keep_days = 14, fresh.sz_sqhdr = 28;
  Bytes expected = BaseHeaderImage();
  for (std::size_t i = 24; i < 104; ++i) expected[i] = 0;  // the name is not a numeric field
  expected[200] = expected[201] = 0;
  EXPECT_TRUE(SameBytes(EncodeSquishBaseHeader(fresh), expected));
}

TEST(SquishBaseHeaderGolden, NewBase) {
  const SquishBaseHeader h = NewSquishBaseHeader("/srv/bbs/msg/muffin", 200, 14);
  EXPECT_TRUE(SameBytes(h.raw, Image(256, {
                                              At(0, {0x00, 0x01}),               // len 256
                                              At(20, {0x01, 0x00, 0x00, 0x00}),  // uid 1
                                              At(24, "/srv/bbs/msg/muffin"),
                                              At(120, {0x00, 0x01, 0x00, 0x00}),  // end_frame 256
                                              At(124, {0xC8, 0x00, 0x00, 0x00}),  // max_msg 200
                                              At(128, {0x0E, 0x00}),              // keep_days 14
                                              At(130, {0x1C, 0x00}),              // sz_sqhdr 28
                                          })));
}

const Bytes kFrameImage = Image(28, {
                                        At(0, {0x53, 0x44, 0xAE, 0xAF}),   // id 0xAFAE4453
                                        At(4, {0x10, 0x05, 0x00, 0x00}),   // next 0x510
                                        At(8, {0x00, 0x01, 0x00, 0x00}),   // prev 0x100
                                        At(12, {0x2C, 0x01, 0x00, 0x00}),  // frame_length 300
                                        At(16, {0xF9, 0x00, 0x00, 0x00}),  // msg_length 249
                                        At(20, {0x0A, 0x00, 0x00, 0x00}),  // clen 10
                                        At(24, {0x01, 0x00}),              // frame_type 1 (free)
                                        At(26, {0x34, 0x12}),              // reserved
                                    });

TEST(SquishFrameHeaderGolden, BothDirections) {
  const SquishFrameHeader f = DecodeSquishFrameHeader(kFrameImage.data());
  EXPECT_EQ(f.id, 0xAFAE4453u);
  EXPECT_EQ(f.next, 0x510u);
  EXPECT_EQ(f.prev, 0x100u);
  EXPECT_EQ(f.frame_length, 300u);
  EXPECT_EQ(f.msg_length, 249u);
  EXPECT_EQ(f.clen, 10u);
  EXPECT_EQ(f.frame_type, 1);
  EXPECT_EQ(f.reserved, 0x1234);
  ByteWriter w;
  EncodeSquishFrameHeader(f, w);
  EXPECT_TRUE(SameBytes(w.bytes(), kFrameImage));
}

TEST(SquishIndexGolden, BothDirections) {
  const Bytes image = golden::Concat({
      Image(12, {At(0, {0x00, 0x01, 0x00, 0x00}), At(4, {0x01, 0x00, 0x00, 0x00}),
                 At(8, {0xD2, 0xCF, 0x77, 0x15})}),
      Image(12, {At(0, {0x13, 0x02, 0x00, 0x00}), At(4, {0x05, 0x00, 0x00, 0x00}),
                 At(8, {0x2C, 0x68, 0x00, 0x00})}),
      Image(5, {}),  // a broken tail is not a record
  });
  const std::vector<SquishIndexRecord> r = DecodeSquishIndex(image.data(), image.size());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], (SquishIndexRecord{0x100, 1, 0x1577CFD2}));
  EXPECT_EQ(r[1], (SquishIndexRecord{0x213, 5, 0x682C}));
  ByteWriter w;
  for (const SquishIndexRecord& x : r) EncodeSquishIndexRecord(x, w);
  EXPECT_TRUE(SameBytes(w.bytes(), Bytes(image.begin(), image.end() - 5)));
}

// 5 July 1997 14:30:00 is DOS date 0x22E5, time 0x73C0; the header keeps the date in the
// low half (bytes E5 22) and the time in the high half (C0 73).
const Bytes kMsgHeaderImage =
    Image(238, {
                   At(0, {0x01, 0x01, 0x01, 0x00}),  // attr: private, local, scanned
                   At(4, "Sam Sysop"),               // from
                   At(40, "Joe User"),               // to
                   At(76, "Muffins on Friday"),      // subj
                   At(148, {0x01, 0x00, 0xEA, 0x00, 0x38, 0x00, 0x07, 0x00}),  // orig 1:234/56.7
                   At(156, {0x02, 0x00, 0xFA, 0x00, 0x64, 0x00, 0x00, 0x00}),  // dest 2:250/100
                   At(164, {0xE5, 0x22, 0xC0, 0x73}),                          // date_written
                   At(168, {0x41, 0x58, 0x7D, 0xBF}),  // date_arrived: 1 Feb 2024 23:59:58
                   At(172, {0xC4, 0xFF}),              // utc_ofs
                   At(174, {0x2A, 0x00, 0x00, 0x00}),  // replyto 42
                   At(178, {0x2B, 0x00, 0x00, 0x00}),  // replies[0] 43
                   At(214, {0x99, 0x00, 0x00, 0x00}),  // replies[9] 153
                   At(218, "05 Jul 97  14:30:00"),     // ftsc_date
               });

TEST(SquishMsgHeaderGolden, DecodesEveryField) {
  const SquishMsgHeader m = DecodeSquishMsgHeader(kMsgHeaderImage.data());
  EXPECT_EQ(m.attr, 0x00010101u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.from.data())), "Sam Sysop");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.to.data())), "Joe User");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.subj.data())), "Muffins on Friday");
  EXPECT_EQ(m.orig, (NetAddress{1, 234, 56, 7}));
  EXPECT_EQ(m.dest, (NetAddress{2, 250, 100, 0}));
  EXPECT_EQ(m.date_written, 0x73C022E5u);
  EXPECT_EQ(m.date_arrived, 0xBF7D5841u);
  EXPECT_EQ(m.utc_ofs, 0xFFC4);
  EXPECT_EQ(m.replyto, 42u);
  EXPECT_EQ(m.replies[0], 43u);
  EXPECT_EQ(m.replies[9], 153u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.ftsc_date.data())), "05 Jul 97  14:30:00");
  ByteWriter w;
  EncodeSquishMsgHeader(m, w);
  EXPECT_TRUE(SameBytes(w.bytes(), kMsgHeaderImage));
}

using SquishStoreGolden = test::SquishFixture;

// One message stored into a new base: the .sqd and .sqi byte for byte.
TEST_F(SquishStoreGolden, NewBaseWithOneMessage) {
  auto b = Create();
  b->StartNewMsg();
  b->SetFrom("Sam Sysop");
  b->SetTo("Joe User");
  b->SetSubj("Muffins");
  b->SetDate("07-05-97");
  b->SetTime("14:30");
  b->SetPrivate(true);
  b->WriteString("Hi there");
  ASSERT_EQ(b->WriteMsg(), 0);
  b.reset();

  // 8 text bytes and a NUL: msg_length 238 + 9 = 247 (0xF7); end_frame 256 + 28 + 247 = 0x213.
  const Bytes header = Image(256, {
                                      At(0, {0x00, 0x01}),                // len
                                      At(4, {0x01, 0x00, 0x00, 0x00}),    // num_msg 1
                                      At(8, {0x01, 0x00, 0x00, 0x00}),    // high_msg 1
                                      At(20, {0x02, 0x00, 0x00, 0x00}),   // uid 2
                                      At(24, BasePath().substr(0, 77)),   // base name
                                      At(104, {0x00, 0x01, 0x00, 0x00}),  // begin_frame 256
                                      At(108, {0x00, 0x01, 0x00, 0x00}),  // last_frame 256
                                      At(120, {0x13, 0x02, 0x00, 0x00}),  // end_frame
                                      At(130, {0x1C, 0x00}),              // sz_sqhdr 28
                                  });
  const Bytes frame =
      Image(28, {
                    At(0, {0x53, 0x44, 0xAE, 0xAF}), At(12, {0xF7, 0x00, 0x00, 0x00}),  // frame_length 247
                    At(16, {0xF7, 0x00, 0x00, 0x00}),                                   // msg_length 247
                });
  const Bytes message = Image(238 + 9, {
                                           At(0, {0x01, 0x00, 0x00, 0x00}),  // attr: private
                                           At(4, "Sam Sysop"),
                                           At(40, "Joe User"),
                                           At(76, "Muffins"),
                                           At(164, {0xE5, 0x22, 0xC0, 0x73}),
                                           At(168, golden::DosDateTimeBytes(clock_.Now())),  // arrived
                                           At(218, "05 Jul 97  14:30:00"),
                                           At(238, "Hi there"),
                                       });
  EXPECT_TRUE(SameBytes(Data(), golden::Concat({header, frame, message})));
  EXPECT_TRUE(SameBytes(Index(), Image(12, {At(0, {0x00, 0x01, 0x00, 0x00}), At(4, {0x01, 0x00, 0x00, 0x00}),
                                            At(8, {0xD2, 0xCF, 0x77, 0x15})})));
}

// The last-read file: a u32 per user, user u at u * 4.
TEST_F(SquishStoreGolden, LastReadFile) {
  auto b = Create();
  b->SetLastRead(2, 0x01020304);
  EXPECT_TRUE(SameBytes(*ReadWholeFile(BasePath() + ".sql"), Image(12, {At(8, {0x04, 0x03, 0x02, 0x01})})));
  EXPECT_EQ(b->GetLastRead(2), 0x01020304u);
  EXPECT_EQ(b->GetLastRead(3), 0u);
}

}  // namespace
}  // namespace plim
