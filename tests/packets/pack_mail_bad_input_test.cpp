// The packer on bad bases: damaged *.MSG files, empty texts and subjects, texts of
// megabytes, SEEN-BY lines in odd places, and 30000 new messages. Nothing crashes, the
// limit holds, and long texts arrive whole.
#include <gtest/gtest.h>

#include "packets/pack_mail.h"
#include "packets/pack_mail_rig.h"

namespace plim::test {
namespace {

void Store(MessageBase& base, const std::string& to, const std::string& subject, const std::string& text) {
  base.StartNewMsg();
  base.SetLocal(true);
  base.SetFrom("Sysop Sam");
  base.SetTo(to);
  base.SetSubj(subject);
  base.SetDate("12-24-26");
  base.SetTime("21:30");
  base.WriteString(text);
  ASSERT_EQ(base.WriteMsg(), 0);
}

PackResult Pack(MailRig& rig, PacketFormat f, std::int16_t limit) {
  MailScope scope = rig.Scope();
  rig.io_rig.conn.Type("x");
  ScanResult scan = ScanMail(rig.io().view(), scope, true, 1, limit);
  auto writer = MakeWriter(f, rig, scope);
  auto r = PackMail(rig.io().view(), scope, *writer, f, scan, true, 1, limit);
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  rig.Output();
  return r.ok() ? *r : PackResult{};
}

class PackBadInputTest : public ::testing::TestWithParam<PacketFormat> {};

INSTANTIATE_TEST_SUITE_P(Formats, PackBadInputTest,
                         ::testing::Values(PacketFormat::kQwk, PacketFormat::kBlueWave),
                         [](const auto& info) {
                           return std::string(info.param == PacketFormat::kQwk ? "QWK" : "BlueWave");
                         });

TEST_P(PackBadInputTest, OddMessagesPackWhole) {
  MailRig rig;
  rig.Build(
      "layout dos\nclass Normal 10\narea Squishy\n  access Normal\n  attr public private\n"
      "area Dir\n  access Normal\n  type msg\n  attr public private\n  messages 3 public\n");
  rig.TagAll();
  const std::string big(3 * 1024 * 1024, 'x');
  std::string big_lines;
  for (int i = 0; i < 40000; ++i) big_lines += "line " + std::to_string(i) + " of a long message\r";
  rig.area->OpenArea(1);
  MessageBase& base = *rig.area->base();
  Store(base, "All", "", "");                      // empty subject and text
  Store(base, "All", "No line end", "just text");  // no CR at the end
  Store(base, "All", "Big", big);                  // 3 MB in one line
  Store(base, "All", "Many lines", big_lines);     // about 1 MB of lines
  Store(base, "All", "Seen",
        "SEEN-BY: 1/1\rtext\rSEEN-BY: 2/2 3/3\r\x01PATH: 1/1\rmore SEEN-BY: x\rSEEN-BY:");
  Store(base, "", "", "\x01MSGID: 1:1/1 1\r\x01PID: x\r");  // kludges only, no To
  Store(base, std::string(300, 'T'), std::string(300, 'S'), "long header fields");

  // Damage the *.MSG area: a file too short for a header and one of garbage.
  AreaInfo info;
  ASSERT_TRUE(rig.bbs.areas.ReadArea(2, &info));
  const std::string msg_dir = ResolveCase(rig.bbs.paths.ToHost(info.path));
  ASSERT_TRUE(WriteWholeFile(JoinPath(msg_dir, "4.msg"), Bytes(20, 0x41)).ok());
  Bytes garbage(400);
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
  ASSERT_TRUE(WriteWholeFile(JoinPath(msg_dir, "5.msg"), garbage).ok());
  ASSERT_TRUE(WriteWholeFile(JoinPath(msg_dir, "6.msg"), Bytes{}).ok());

  PackResult r = Pack(rig, GetParam(), 500);
  EXPECT_GE(r.written, 10u);
  EXPECT_LE(r.visited, 500);
  ASSERT_FALSE(r.last_read.empty());
  EXPECT_EQ(r.last_read[0], (PendingLastRead{1, 7}));

  // The 3 MB text arrived whole, not cut at 20,001 bytes.
  const std::string data = GetParam() == PacketFormat::kQwk ? "messages.dat" : "MUFFIN.dat";
  auto size = FileSize(JoinPath(rig.work(), data));
  ASSERT_TRUE(size.ok());
  EXPECT_GT(*size, big.size() + big_lines.size());
}

// One flooded base for both formats (storing 30000 messages is the slow part).
TEST(PackFloodTest, ThirtyThousandNewMessagesStayWithinTheLimit) {
  MailRig rig;
  rig.Build(
      "layout dos\nclass Normal 10\narea Flood\n  access Normal\n  attr public\n"
      "area After\n  access Normal\n  attr public\n  messages 5 public\n");
  rig.TagAll();
  rig.area->OpenArea(1);
  MessageBase& base = *rig.area->base();
  for (int i = 0; i < 30000; ++i) Store(base, "All", "Flood " + std::to_string(i), "x\r");

  for (PacketFormat f : {PacketFormat::kQwk, PacketFormat::kBlueWave}) {
    SCOPED_TRACE(f == PacketFormat::kQwk ? "QWK" : "BlueWave");
    PackResult limited = Pack(rig, f, 500);
    EXPECT_EQ(limited.visited, 500);
    EXPECT_EQ(limited.written, 500u);
    EXPECT_TRUE(limited.limit_reached);
    EXPECT_EQ(limited.last_read, (std::vector<PendingLastRead>{{1, 500}}));

    PackResult raised = Pack(rig, f, 32767);
    EXPECT_EQ(raised.written, 30005u);
    EXPECT_FALSE(raised.limit_reached);
    EXPECT_EQ(raised.last_read, (std::vector<PendingLastRead>{{1, 30000}, {2, 5}}));
  }
}

}  // namespace
}  // namespace plim::test
