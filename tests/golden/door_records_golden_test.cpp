// The door's own binary records and the binary drop file as literal images: the node
// control file NODE<n>.CTL (136 bytes), a record of plimuser.dat (1100 bytes) and the
// BBS's MX_USER.DAT (658 bytes). Texts in all three are length-prefixed: a length byte,
// then the characters.
#include <gtest/gtest.h>

#include "doorenv/caller_settings.h"
#include "doorenv/drop_files.h"
#include "doorenv/node_control.h"
#include "golden/golden_image.h"

namespace plim {
namespace {

using golden::At;
using golden::Image;
using golden::LengthPrefixed;
using golden::SameBytes;

const Bytes kNodeControlImage = Image(136, {
                                               At(0, {0x07, 0x00}),                   // month 7
                                               At(2, {0x05, 0x00}),                   // day 5
                                               At(4, {0xCD, 0x07}),                   // year 1997
                                               At(6, LengthPrefixed("Sam")),          // first name
                                               At(27, LengthPrefixed("Sysop")),       // last name
                                               At(48, {0x90, 0x01}),                  // level 400
                                               At(50, LengthPrefixed("Muffin BBS")),  // BBS name
                                               At(91, {0x11, 0x22}),                // not used, kept as read
                                               At(101, {0x33}),                     // not used
                                               At(102, LengthPrefixed("C:\\MAX")),  // home directory
                                               At(115, {0x01}),                     // use FOSSIL
                                               At(116, {0x00, 0xE1, 0x00, 0x00}),   // locked 57600
                                               At(120, {0x01}),                     // third driver
                                               At(121, {0x07}),                     // data bits
                                               At(122, "E"),                        // parity
                                               At(123, {0x02}),                     // stop bits
                                               At(124, {0x00, 0x08}),               // in buffer 2048
                                               At(126, {0x00, 0x04}),               // out buffer 1024
                                               At(128, {0x02}),                     // transfer option
                                               At(129, {0x5A}),                     // not used
                                               At(130, {0x03}),                     // IRQ 3
                                               At(131, LengthPrefixed("02F8")),     // port base
                                           });

TEST(NodeControlGolden, BothDirections) {
  NodeControl n;
  DecodeNodeControl(kNodeControlImage, n);
  EXPECT_EQ(n.month, 7);
  EXPECT_EQ(n.day, 5);
  EXPECT_EQ(n.year, 1997);
  EXPECT_EQ(n.sysop_first_name, "Sam");
  EXPECT_EQ(n.sysop_last_name, "Sysop");
  EXPECT_EQ(n.sysop_level, 400);
  EXPECT_EQ(n.bbs_name, "Muffin BBS");
  EXPECT_EQ(n.home_directory, "C:\\MAX");
  EXPECT_EQ(n.use_fossil, 1);
  EXPECT_EQ(n.locked_rate, 57600u);
  EXPECT_EQ(n.third_driver, 1);
  EXPECT_EQ(n.data_bits, 7);
  EXPECT_EQ(n.parity, 'E');
  EXPECT_EQ(n.stop_bits, 2);
  EXPECT_EQ(n.in_buffer_size, 2048);
  EXPECT_EQ(n.out_buffer_size, 1024);
  EXPECT_EQ(n.transfer_option, 2);
  EXPECT_EQ(n.irq, 3);
  EXPECT_EQ(n.port_base, "02F8");
  EXPECT_TRUE(SameBytes(EncodeNodeControl(n), kNodeControlImage));
}

// A record with every field set: areas 1, 2 and 1000 tagged; ARJ; protocol -1 (ask each
// time, written by an older door as a 32-bit -1, so its top byte, the plain-QWK switch,
// is 0xFF: QWKE); the welcome, logoff and new-files bulletins.
const Bytes kSettingsImage = Image(1100, {
                                             At(0, LengthPrefixed("Joe User")),   // name
                                             At(41, LengthPrefixed("Joey")),      // alias
                                             At(82, {0x9C, 0xFF}),                // level -100
                                             At(84, {0x00, 0xF1, 0x53, 0x65}),    // 1700000000
                                             At(88, {0x01, 0x01}),                // areas 1, 2
                                             At(1087, {0x01}),                    // area 1000
                                             At(1088, {0x04, 0x00, 0x00, 0x00}),  // archiver 4
                                             At(1092, {0xFF, 0xFF, 0xFF, 0xFF}),  // protocol -1
                                             At(1096, {0x01, 0x00, 0x01, 0x01}),  // bulletins
                                         });

TEST(CallerSettingsGolden, BothDirections) {
  const UserSettings s = DecodeUserSettings(kSettingsImage.data());
  EXPECT_EQ(s.name, "Joe User");
  EXPECT_EQ(s.alias, "Joey");
  EXPECT_EQ(s.level, -100);
  EXPECT_EQ(s.last_user_date, 1700000000u);
  for (int area : {1, 2, 1000}) EXPECT_TRUE(s.IsTagged(area)) << area;
  for (int area : {3, 999}) EXPECT_FALSE(s.IsTagged(area)) << area;
  EXPECT_EQ(s.archiver, 4);
  EXPECT_EQ(s.protocol, -1);
  EXPECT_TRUE(s.WantsQwke());
  EXPECT_EQ(s.include_welcome, 1);
  EXPECT_EQ(s.include_latest, 0);
  EXPECT_EQ(s.include_logoff, 1);
  EXPECT_EQ(s.include_new_files, 1);
  EXPECT_TRUE(SameBytes(EncodeUserSettings(s), kSettingsImage));
}

// The plain-QWK switch is byte 1095, the top byte of the protocol's old 32-bit field: 1
// turns QWKE off; what older doors left there (0, or 0xFF under a negative code) reads as
// QWKE on, and the protocol keeps its code.
TEST(CallerSettingsGolden, PlainQwkSwitchIsTheTopByteOfTheProtocolField) {
  struct Case {
    std::vector<std::uint8_t> bytes;  // at 1092
    std::int32_t protocol;
    bool qwke;
  };
  const Case cases[] = {
      {{0x02, 0x00, 0x00, 0x00}, 2, true},    // an older door's Ymodem
      {{0x00, 0x00, 0x00, 0x00}, 0, true},    // an older door's Zmodem
      {{0xFE, 0xFF, 0xFF, 0xFF}, -2, true},   // an older door's "ask each time"
      {{0x02, 0x00, 0x00, 0x01}, 2, false},   // Ymodem, plain QWK
      {{0xFF, 0xFF, 0xFF, 0x01}, -1, false},  // ask each time, plain QWK
  };
  for (const Case& c : cases) {
    const Bytes image = Image(1100, {At(0, LengthPrefixed("Joe User")), At(1092, c.bytes)});
    const UserSettings s = DecodeUserSettings(image.data());
    EXPECT_EQ(s.protocol, c.protocol) << int(c.bytes[3]);
    EXPECT_EQ(s.WantsQwke(), c.qwke) << int(c.bytes[3]);
    EXPECT_TRUE(SameBytes(EncodeUserSettings(s), image)) << int(c.bytes[3]);
  }
  UserSettings s = DecodeUserSettings(Image(1100, {At(1092, {0x01, 0x00, 0x00, 0x00})}).data());
  s.SetWantsQwke(false);
  EXPECT_TRUE(SameBytes(EncodeUserSettings(s), Image(1100, {At(1092, {0x01, 0x00, 0x00, 0x01})})));
  s.SetWantsQwke(true);
  EXPECT_TRUE(SameBytes(EncodeUserSettings(s), Image(1100, {At(1092, {0x01, 0x00, 0x00, 0x00})})));
}

// MX_USER.DAT, as the BBS writes it for the door.
TEST(MxUserGolden, DecodesEveryField) {
  const Bytes image =
      Image(658, {
                     At(0, {0x2A, 0x00}),                 // record number 42
                     At(6, {0x64, 0x00}),                 // level 100
                     At(34, LengthPrefixed("Joe User")),  // name
                     At(66, LengthPrefixed("Joey")),      // alias
                     At(98, LengthPrefixed("SECRET")),    // password
                     At(152, LengthPrefixed("Muffton")), At(184, LengthPrefixed("Ohio!")),
                     At(260, LengthPrefixed("555-123-4567")), At(282, LengthPrefixed("555-765-4321")),
                     At(498, {0x10, 0x0E, 0x00, 0x00}),  // 3600 seconds
                 });
  DoorUser u;
  ParseMxUser(image, u);
  EXPECT_EQ(u.record_number, 42);
  EXPECT_EQ(u.security_level, 100);
  EXPECT_EQ(u.user_name, "Joe User");
  EXPECT_EQ(u.alias, "Joey");
  EXPECT_EQ(u.password, "SECRET");
  EXPECT_EQ(u.city, "Muffton, Ohio!");
  EXPECT_EQ(u.home_phone, "555-123-4567");
  EXPECT_EQ(u.data_phone, "555-765-4321");
  EXPECT_EQ(u.seconds_left, 3600);
  EXPECT_EQ(u.minutes_left, 60);
}

}  // namespace
}  // namespace plim
