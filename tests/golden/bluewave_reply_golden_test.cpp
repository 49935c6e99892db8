// The files of a BlueWave reply packet as readers write them, as literal images: the .upl
// header (256 bytes) and record (320) of the published layout, the older layout of readers
// that also write a .upi (58 and 190 bytes), and the .pdq offline configuration (a
// 678-byte header with its flags at 676, then 21-byte tags).
#include <gtest/gtest.h>

#include "golden/golden_image.h"
#include "packets/bluewave_reply_format.h"
#include "packets/offline_config.h"

namespace plim {
namespace {

using golden::At;
using golden::Concat;
using golden::Image;
using golden::SameBytes;

const Bytes kUplHeader = Image(256, {
                                        At(10, "3.20"),           // version text (20)
                                        At(30, {0x03, 0x14}),     // reader 3.20
                                        At(32, "Muffin Reader"),  // reader name (80)
                                        At(112, {0x00, 0x01}),    // header length 256
                                        At(114, {0x40, 0x01}),    // record length 320
                                        At(116, "Joe User"),      // login name (44)
                                        At(160, "Joey"),          // alias (44)
                                        At(204, "MuffinRdr"),     // tear line (16)
                                    });

const Bytes kUplRecord = Image(320, {
                                        At(0, "Joe User"),      // from (36)
                                        At(36, "Sam Sysop"),    // to (36)
                                        At(72, "Re: Muffins"),  // subject (72)
                                        At(144, {0x02, 0x00}),  // destination zone
                                        At(146, {0xFA, 0x00}),  // net 250
                                        At(148, {0x64, 0x00}),  // node 100
                                        At(150, {0x03, 0x00}),  // point 3
                                        At(152, {0x12, 0x00}),  // private, netmail
                                        At(154, {0x82, 0x06}),  // crash, kill/sent, hold, immediate
                                        At(156, {0x00, 0xF1, 0x53, 0x65}),  // 1700000000
                                        At(160, {0xD2, 0x04, 0x00, 0x00}),  // reply to 1234
                                        At(164, "MUFFIN.001"),              // text file (13)
                                        At(177, "NETMAIL"),                 // area tag (21)
                                        At(198, {0x10, 0x00}),              // area flags
                                        At(200, "PIC.GIF"),                 // attached file (13)
                                        At(213, "12"),                      // user area (6)
                                        At(219, {0x01}),                    // network type: Internet
                                        At(220, "joe@example.org"),         // Internet address (100)
                                    });

void ExpectRecord(const BlueWaveUplRecord& r) {
  EXPECT_EQ(r.from, "Joe User");
  EXPECT_EQ(r.to, "Sam Sysop");
  EXPECT_EQ(r.subject, "Re: Muffins");
  EXPECT_EQ(r.dest_zone, 2);
  EXPECT_EQ(r.dest_net, 250);
  EXPECT_EQ(r.dest_node, 100);
  EXPECT_EQ(r.dest_point, 3);
  EXPECT_EQ(r.msg_attributes, 0x0012);
  EXPECT_EQ(r.net_attributes, 0x0682);
  EXPECT_EQ(r.date, 1700000000u);
  EXPECT_EQ(r.reply_to, 1234u);
  EXPECT_EQ(r.text_file, "MUFFIN.001");
  EXPECT_EQ(r.area_tag, "NETMAIL");
  EXPECT_EQ(r.area_flags, 0x0010);
  EXPECT_EQ(r.attached_file, "PIC.GIF");
  EXPECT_EQ(r.network_type, 1);
  EXPECT_EQ(r.internet_address, "joe@example.org");
  EXPECT_TRUE(r.has_details);
  EXPECT_TRUE(r.complete);
}

TEST(BlueWaveUplGolden, DecodesHeaderAndRecords) {
  const BlueWaveUpl upl = ParseBlueWaveUpl(Concat({kUplHeader, kUplRecord, kUplRecord}));
  EXPECT_TRUE(upl.header_complete);
  EXPECT_EQ(upl.header.version, "3.20");
  EXPECT_EQ(upl.header.reader_major, 3);
  EXPECT_EQ(upl.header.reader_minor, 20);
  EXPECT_EQ(upl.header.reader_name, "Muffin Reader");
  EXPECT_EQ(upl.header.header_length, 256);
  EXPECT_EQ(upl.header.record_length, 320);
  EXPECT_EQ(upl.header.login_name, "Joe User");
  EXPECT_EQ(upl.header.alias, "Joey");
  EXPECT_EQ(upl.header.tear_line, "MuffinRdr");
  ASSERT_EQ(upl.records.size(), 2u);
  ExpectRecord(upl.records[0]);
  ExpectRecord(upl.records[1]);
}

TEST(BlueWaveUplGolden, EncodesHeaderAndRecord) {
  const BlueWaveUpl upl = ParseBlueWaveUpl(Concat({kUplHeader, kUplRecord}));
  ASSERT_EQ(upl.records.size(), 1u);
  EXPECT_TRUE(SameBytes(EncodeBlueWaveUplHeader(upl.header), kUplHeader));
  Bytes record = kUplRecord;
  record[213] = record[214] = 0;  // the user area is not read, so not written back
  EXPECT_TRUE(SameBytes(EncodeBlueWaveUplRecord(upl.records[0]), record));
}

// A reader that writes longer records: the fields are read from each record at its length.
TEST(BlueWaveUplGolden, LongerHeaderAndRecords) {
  Bytes header = Concat({kUplHeader, Image(16, {At(0, "future use")})});
  header[112] = 0x10, header[113] = 0x01;  // header length 272
  header[114] = 0x50, header[115] = 0x01;  // record length 336
  const Bytes record = Concat({kUplRecord, Image(16, {At(0, "more fields")})});
  const BlueWaveUpl upl = ParseBlueWaveUpl(Concat({header, record, record}));
  EXPECT_EQ(upl.header.header_length, 272);
  EXPECT_EQ(upl.header.record_length, 336);
  ASSERT_EQ(upl.records.size(), 2u);
  ExpectRecord(upl.records[1]);
}

TEST(BlueWaveUplGolden, OlderLayout) {
  const Bytes file =
      Concat({Image(58, {At(10, "Old Reader 2.12")}), Image(190, {
                                                                     At(0, "Joe User"),      // from (36)
                                                                     At(36, "All"),          // to (36)
                                                                     At(72, "Hello"),        // subject (72)
                                                                     At(148, "MUFFIN.001"),  // text file (14)
                                                                     At(162, "MUFFIN"),      // area tag (28)
                                                                 })});
  const BlueWaveUpl upl = ParseOldBlueWaveUpl(file);
  EXPECT_EQ(upl.header.version, "Old Reader 2.12");
  ASSERT_EQ(upl.records.size(), 1u);
  const BlueWaveUplRecord& r = upl.records[0];
  EXPECT_EQ(r.from, "Joe User");
  EXPECT_EQ(r.to, "All");
  EXPECT_EQ(r.subject, "Hello");
  EXPECT_EQ(r.text_file, "MUFFIN.001");
  EXPECT_EQ(r.area_tag, "MUFFIN");
  EXPECT_FALSE(r.has_details);
  EXPECT_TRUE(r.complete);
}

TEST(BlueWavePdqGolden, BothDirections) {
  const Bytes file = Concat({Image(678, {At(0, "KEYWORD"), At(676, {0x04, 0x00})}),
                             Image(21, {At(0, "MUFFIN")}), Image(21, {At(0, "NETMAIL")})});
  const OfflineConfig c = ParsePdq(file);
  EXPECT_TRUE(c.area_changes);
  EXPECT_EQ(c.areas, (std::vector<std::string>{"MUFFIN", "NETMAIL"}));
  Bytes expected = file;
  std::fill(expected.begin(), expected.begin() + 7, 0);  // the keywords are not the door's to write
  EXPECT_TRUE(SameBytes(EncodePdq(0x0004, {"MUFFIN", "NETMAIL"}), expected));

  Bytes no_changes = file;
  no_changes[676] = 0x03;
  EXPECT_FALSE(ParsePdq(no_changes).area_changes);
}

}  // namespace
}  // namespace plim
