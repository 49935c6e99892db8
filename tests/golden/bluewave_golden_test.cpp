// The BlueWave packet's records at the offsets of the published format as literal images:
// the .inf header (1230 bytes) and area record (80), the .mix record (14) and the .fti
// record (186). Text fields are zero-filled and NUL-terminated within their width.
#include <gtest/gtest.h>

#include "golden/golden_image.h"
#include "packets/bluewave_format.h"

namespace plim {
namespace {

using golden::At;
using golden::Image;
using golden::SameBytes;

TEST(BlueWaveInfGolden, Header) {
  BlueWaveInfHeader h;
  h.welcome_file = "WELCOME.BBS";
  h.login_name = "Joe User";
  h.alias = "Joey";
  h.zone = 1, h.net = 234, h.node = 56;
  h.sysop_name = "Sam Sysop";
  h.control_flags = 0x0003;
  h.system_name = "Muffin BBS";
  h.max_file_requests = 5;
  h.netmail_flags = 0x1C92;
  h.packet_id = "MUFFIN";
  const Bytes actual = EncodeBlueWaveInfHeader(h);
  Bytes expected = Image(1230, {
                                   At(0, {0x03}),           // packet version
                                   At(1, "WELCOME.BBS"),    // reader file 1 of 5 (13 each)
                                   At(76, "Joe User"),      // login name (43)
                                   At(119, "Joey"),         // alias (43)
                                   At(184, {0x01, 0x00}),   // zone
                                   At(186, {0xEA, 0x00}),   // net
                                   At(188, {0x38, 0x00}),   // node
                                   At(192, "Sam Sysop"),    // sysop (41)
                                   At(233, {0x03, 0x00}),   // control flags
                                   At(235, "Muffin BBS"),   // system name (65)
                                   At(300, {0x05}),         // max file requests
                                   At(969, {0x92, 0x1C}),   // netmail flags
                                   At(976, {0xCE, 0x04}),   // header length 1230
                                   At(978, {0x50, 0x00}),   // area record length 80
                                   At(980, {0x0E, 0x00}),   // mix record length 14
                                   At(982, {0xBA, 0x00}),   // fti record length 186
                                   At(984, {0x01}),         // replies go in a .upl
                                   At(987, "MUFFIN"),       // packet id (9)
                                   At(996, {0x01}),         // file list type
                                   At(1000, {0xD0, 0x07}),  // maximum packet size
                               });
  // The field lengths the door announces at 985 and 986 are its own choice; only their
  // place is pinned here.
  expected[985] = actual.size() > 986 ? actual[985] : 0;
  expected[986] = actual.size() > 986 ? actual[986] : 0;
  EXPECT_TRUE(SameBytes(actual, expected));
  EXPECT_NE(expected[985], 0);
  EXPECT_NE(expected[986], 0);
}

TEST(BlueWaveInfGolden, AreaRecord) {
  BlueWaveInfArea a;
  a.number = 12;
  a.tag = "MUFFIN";
  a.title = "Muffin chat";
  a.flags = 0x0829;
  a.network_type = 1;
  EXPECT_TRUE(SameBytes(EncodeBlueWaveInfArea(a), Image(80, {
                                                                At(0, "12"),            // area number (6)
                                                                At(6, "MUFFIN"),        // echo tag (21)
                                                                At(27, "Muffin chat"),  // title (50)
                                                                At(77, {0x29, 0x08}),   // area flags
                                                                At(79, {0x01}),         // network type
                                                            })));
}

TEST(BlueWaveMixGolden, Record) {
  BlueWaveMix m;
  m.area_number = 12;
  m.messages = 5;
  m.personal = 2;
  m.first_fti_offset = 372;
  EXPECT_TRUE(SameBytes(EncodeBlueWaveMix(m), Image(14, {
                                                            At(0, "12"),          // area number (6)
                                                            At(6, {0x05, 0x00}),  // messages
                                                            At(8, {0x02, 0x00}),  // personal
                                                            At(10, {0x74, 0x01, 0x00, 0x00}),  // first .fti
                                                        })));
}

TEST(BlueWaveFtiGolden, Record) {
  BlueWaveFti f;
  f.from = "Sam Sysop";
  f.to = "Joe User";
  f.subject = "Muffins";
  f.date = "07-05-97 14:30";
  f.number = 1234, f.reply_to = 1233, f.first_reply = 1240;
  f.text_offset = 0x1234, f.text_length = 0x56;
  f.flags = 0x0111;
  f.orig_zone = 1, f.orig_net = 234, f.orig_node = 56;
  EXPECT_TRUE(
      SameBytes(EncodeBlueWaveFti(f), Image(186, {
                                                     At(0, "Sam Sysop"),                 // from (36)
                                                     At(36, "Joe User"),                 // to (36)
                                                     At(72, "Muffins"),                  // subject (72)
                                                     At(144, "07-05-97 14:30"),          // date (20)
                                                     At(164, {0xD2, 0x04}),              // number
                                                     At(166, {0xD1, 0x04}),              // reply to
                                                     At(168, {0xD8, 0x04}),              // first reply
                                                     At(170, {0x34, 0x12, 0x00, 0x00}),  // text offset
                                                     At(174, {0x56, 0x00, 0x00, 0x00}),  // text length
                                                     At(178, {0x11, 0x01}),              // flags
                                                     At(180, {0x01, 0x00}),              // origin zone
                                                     At(182, {0xEA, 0x00}),              // net
                                                     At(184, {0x38, 0x00}),              // node
                                                 })));
}

// Full-width texts keep a NUL in the last byte of their field.
TEST(BlueWaveFtiGolden, TextsStayInsideTheirFields) {
  BlueWaveFti f;
  f.from = std::string(50, 'F');
  f.to = std::string(50, 'T');
  f.subject = std::string(90, 'S');
  f.date = std::string(30, 'D');
  const Bytes b = EncodeBlueWaveFti(f);
  ASSERT_EQ(b.size(), 186u);
  EXPECT_EQ(b[35], 0);
  EXPECT_EQ(b[36], 'T');
  EXPECT_EQ(b[71], 0);
  EXPECT_EQ(b[72], 'S');
  EXPECT_EQ(b[143], 0);
  EXPECT_EQ(b[144], 'D');
  EXPECT_EQ(b[163], 0);
}

}  // namespace
}  // namespace plim
