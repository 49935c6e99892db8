// The packer: packing order, the limit counted over the messages the caller gets, the
// selection per format, the pointers kept until the packet arrived, the progress bar, a failing writer.
#include "packets/pack_mail.h"

#include <gtest/gtest.h>

#include "bbsdata/progress_bar.h"
#include "packets/pack_mail_rig.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

const char* Name(PacketFormat f) {
  return f == PacketFormat::kQwk ? "QWK" : "BlueWave";
}

struct Packed {
  ScanResult scan;
  PackResult result;
  std::uint32_t written_by_writer = 0;
  std::string output;
};

// Scans (all areas, or area `one`) and packs with limit `limit`.
Packed ScanAndPack(MailRig& rig, PacketFormat f, std::int16_t limit, int one = 0, bool privileged = false) {
  Packed p;
  MailScope scope = rig.Scope(privileged);
  scope.format = f;
  rig.io_rig.conn.Type("x");  // for a "No Messages to pack" pause
  p.scan = ScanMail(rig.io().view(), scope, one == 0, one == 0 ? 1 : one, limit);
  rig.Output();
  auto writer = MakeWriter(f, rig, scope);
  Result<PackResult> r =
      PackMail(rig.io().view(), scope, *writer, f, p.scan, one == 0, one == 0 ? 1 : one, limit);
  EXPECT_TRUE(r.ok()) << r.status().ToString();
  if (r.ok()) p.result = *r;
  p.written_by_writer = writer->MessagesWritten();
  p.output = rig.Output();
  return p;
}

// Area 1: 4 public. Area 2: 20 echo. Area 3 PrivOnly: private only, 5 private messages to
// somebody else and one to the caller. Area 4 News: read-only, neither public nor private.
// Area 5 Staff: for level 30 only.
const char kBbs[] = R"(layout dos
sysop Sam Sysop
system Muffin Test BBS
packet MUFFIN
class Normal 10
class Privil 30
area Local
  access Normal
  attr public private
  messages 4 public
area Muffin
  access Normal
  tag MUFFIN
  attr public echo
  messages 20 echo
area PrivOnly
  access Normal
  type msg
  attr private
  messages 5 private
  message private Sam Sysop|Joe User|For you|Only you read this.
area News
  access Normal
  attr readonly
  messages 3 public
area Staff
  access Privil
  attr public
  messages 3 public
)";

class PackMailTest : public ::testing::TestWithParam<PacketFormat> {
 protected:
  void SetUp() override {
    rig.Build(kBbs);
    rig.Output();
  }
  MailRig rig;
};

INSTANTIATE_TEST_SUITE_P(Formats, PackMailTest,
                         ::testing::Values(PacketFormat::kQwk, PacketFormat::kBlueWave),
                         [](const auto& info) { return std::string(Name(info.param)); });

TEST_P(PackMailTest, LimitAcrossAreasKeepsPointersUntilCommitted) {
  rig.settings.SetTagged(1, true);
  rig.settings.SetTagged(2, true);
  Packed p = ScanAndPack(rig, GetParam(), 10);
  EXPECT_EQ(p.result.visited, 10);
  EXPECT_EQ(p.result.written, 10u);
  EXPECT_EQ(p.written_by_writer, 10u);
  EXPECT_TRUE(p.result.limit_reached);
  EXPECT_EQ(p.result.last_read, (std::vector<PendingLastRead>{{1, 4}, {2, 6}}));
  const std::string limit_text = GetParam() == PacketFormat::kQwk ? "Maximum Package Size Reached\n\r"
                                                                  : "Maximum Package Size Reached\r\n";
  EXPECT_NE(p.output.find(limit_text), std::string::npos);
  // Packing wrote no pointer; area 1 is the open area again.
  EXPECT_EQ(rig.area->current_area_number(), 1);
  EXPECT_EQ(rig.LastRead(1), 0u);
  EXPECT_EQ(rig.LastRead(2), 0u);

  MailScope scope = rig.Scope();
  CommitLastRead(scope, p.result.last_read);
  EXPECT_EQ(rig.area->current_area_number(), 1);
  EXPECT_EQ(rig.LastRead(1), 4u);
  EXPECT_EQ(rig.LastRead(2), 6u);

  // The next download starts after them.
  Packed again = ScanAndPack(rig, GetParam(), 10);
  EXPECT_EQ(again.scan.total, 14u);
  EXPECT_EQ(again.result.last_read, (std::vector<PendingLastRead>{{2, 16}}));
}

TEST_P(PackMailTest, CommitHonoursSetLastRead) {
  rig.settings.SetTagged(1, true);
  Packed p = ScanAndPack(rig, GetParam(), 500);
  EXPECT_FALSE(p.result.limit_reached);
  EXPECT_EQ(p.output.find("Maximum Package Size Reached"), std::string::npos);
  rig.set_last_read = false;
  MailScope scope = rig.Scope();
  CommitLastRead(scope, p.result.last_read);
  EXPECT_EQ(rig.LastRead(1), 0u);
}

// Other callers' private mail is neither counted by the scan nor by the limit: a limit of 1
// still brings the one letter for the caller that follows five letters to others.
TEST_P(PackMailTest, MailToOthersInAPrivateAreaIsNotCountedNorLimited) {
  rig.settings.SetTagged(3, true);
  rig.settings.SetTagged(2, true);
  Packed p = ScanAndPack(rig, GetParam(), 10);
  EXPECT_EQ(p.scan.total, 21u);  // 20 in area 2, one letter in area 3
  // Area 2 first: 10 written there fill the limit; area 3 is not reached.
  EXPECT_EQ(p.result.last_read, (std::vector<PendingLastRead>{{2, 10}}));
  EXPECT_TRUE(p.result.limit_reached);

  rig.settings.SetTagged(2, false);
  Packed q = ScanAndPack(rig, GetParam(), 1);
  EXPECT_EQ(q.scan.total, 1u);
  EXPECT_EQ(q.result.visited, 6);
  EXPECT_EQ(q.result.written, 1u);
  EXPECT_EQ(q.result.last_read, (std::vector<PendingLastRead>{{3, 6}}));
  // The limit was filled, but no mail of the caller was left: no message, no pause.
  EXPECT_FALSE(q.result.limit_reached);
  EXPECT_EQ(q.output.find("Maximum Package Size Reached"), std::string::npos);
}

TEST_P(PackMailTest, ReadOnlyAreaWithoutPublicOrPrivate) {
  rig.settings.SetTagged(4, true);
  Packed p = ScanAndPack(rig, GetParam(), 500);
  // The scan counts what the packet of its format would hold.
  EXPECT_EQ(p.scan.total, GetParam() == PacketFormat::kBlueWave ? 3u : 0u);
  EXPECT_EQ(p.result.visited, GetParam() == PacketFormat::kBlueWave ? 3 : 0);
  if (GetParam() == PacketFormat::kBlueWave) {
    EXPECT_EQ(p.result.written, 3u);
    EXPECT_EQ(p.result.last_read, (std::vector<PendingLastRead>{{4, 3}}));
  } else {
    EXPECT_EQ(p.result.written, 0u);
    EXPECT_TRUE(p.result.last_read.empty());
  }
}

TEST_P(PackMailTest, OneAreaModeChecksAccess) {
  // Area 5 is for level 30: a one-area download of it packs nothing.
  Packed denied = ScanAndPack(rig, GetParam(), 500, 5);
  EXPECT_FALSE(denied.scan.has_mail);
  EXPECT_EQ(denied.result.visited, 0);
  EXPECT_EQ(denied.written_by_writer, 0u);
  // Packing is refused even when asked without a scan that found mail.
  MailScope scope = rig.Scope();
  ScanResult pretend;
  pretend.total = 3;
  pretend.has_mail = true;
  auto writer = MakeWriter(GetParam(), rig, scope);
  auto r = PackMail(rig.io().view(), scope, *writer, GetParam(), pretend, false, 5, 500);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->visited, 0);
  EXPECT_EQ(writer->MessagesWritten(), 0u);

  // An untagged area the caller may read is packed in one-area mode.
  Packed one = ScanAndPack(rig, GetParam(), 500, 2);
  EXPECT_EQ(one.result.written, 20u);
  EXPECT_EQ(one.result.last_read, (std::vector<PendingLastRead>{{2, 20}}));
}

TEST_P(PackMailTest, AreasWithoutMarkOrBeyondTheLimitAreNotOpened) {
  rig.settings.SetTagged(1, true);
  rig.settings.SetTagged(2, true);
  rig.SetLastRead(1, 4);  // area 1 has no new mail
  Packed p = ScanAndPack(rig, GetParam(), 500);
  EXPECT_EQ(p.scan.valid_bases[1], false);
  EXPECT_EQ(p.result.last_read, (std::vector<PendingLastRead>{{2, 20}}));
}

TEST_P(PackMailTest, ProgressBarIsRedrawnInPlace) {
  rig.settings.SetTagged(2, true);
  Packed p = ScanAndPack(rig, GetParam(), 500);
  EXPECT_NE(p.output.find(ProgressBar(20, 1) + "\r"), std::string::npos);
  EXPECT_NE(p.output.find(ProgressBar(20, 20) + "\r"), std::string::npos);
  EXPECT_EQ(p.output.find("\n" + ProgressBar(20, 2)), std::string::npos);
}

// A writer that fails on the third message.
class FailingWriter : public PacketWriter {
 public:
  Status Begin() override { return Status::Ok(); }
  Status BeginArea(const PacketArea&) override { return Status::Ok(); }
  Result<bool> AddMessage(MessageBase&) override {
    if (++offered == 3) return Status::Io("disk full");
    return true;
  }
  Status EndArea() override { return Status::Ok(); }
  Status Finish() override {
    finished = true;
    return Status::Ok();
  }
  void Abort() override { aborted = true; }
  std::string ListFileName() const override { return "qwklist"; }
  std::vector<std::string> PacketFiles() const override { return {}; }
  std::uint32_t MessagesWritten() const override { return 0; }
  int offered = 0;
  bool finished = false, aborted = false;
};

TEST(PackMailFailureTest, WriterFailureAbortsThePacketAndMovesNoPointer) {
  MailRig rig;
  rig.Build(kBbs);
  rig.settings.SetTagged(2, true);
  MailScope scope = rig.Scope();
  ScanResult scan = ScanMail(rig.io().view(), scope, true, 1, 500);
  FailingWriter w;
  auto r = PackMail(rig.io().view(), scope, w, PacketFormat::kQwk, scan, true, 1, 500);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(w.aborted);
  EXPECT_FALSE(w.finished);
  EXPECT_EQ(rig.area->current_area_number(), 1);
  EXPECT_EQ(rig.LastRead(2), 0u);
}

TEST(PackMailFailureTest, MissingWorkDirectoryFailsAtTheStart) {
  MailRig rig;
  rig.Build(kBbs);
  rig.settings.SetTagged(2, true);
  MailScope scope = rig.Scope();
  ScanResult scan = ScanMail(rig.io().view(), scope, true, 1, 500);
  QwkPacketSettings q;
  q.work_directory = JoinPath(rig.dir.path(), "no-such-dir");
  q.caller = PacketCallerFrom(scope);
  QwkPacketWriter w(HostFileSystem(), q, rig.log);
  auto r = PackMail(rig.io().view(), scope, w, PacketFormat::kQwk, scan, true, 1, 500);
  EXPECT_FALSE(r.ok());
}

TEST(PackMailAreasTest, PacketAreasCarryTagsAccessAndDivisions) {
  MailRig rig;
  rig.Build(std::string(kBbs) +
            "division begin Later\narea Inside\n  access Normal\n  attr public\ndivision end\n");
  rig.settings.SetTagged(2, true);
  MailScope scope = rig.Scope();
  std::vector<PacketArea> areas = AllPacketAreas(scope);
  ASSERT_EQ(areas.size(), 8u);
  EXPECT_EQ(areas[1].number, 2);
  EXPECT_EQ(areas[1].tag, "MUFFIN");
  EXPECT_TRUE(areas[1].tagged);
  EXPECT_TRUE(areas[1].caller_has_access);
  EXPECT_TRUE(areas[1].is_echomail);
  EXPECT_FALSE(areas[4].caller_has_access);  // Staff
  EXPECT_FALSE(areas[5].is_message_area);    // division begin
  EXPECT_TRUE(areas[5].is_division_begin);
  EXPECT_TRUE(areas[6].is_message_area);
  EXPECT_FALSE(areas[7].is_message_area);
  // A privileged caller sees private and public everywhere.
  MailScope sysop = rig.Scope(true);
  std::vector<PacketArea> all = AllPacketAreas(sysop);
  EXPECT_TRUE(all[3].allows_public);
  EXPECT_TRUE(all[4].caller_has_access);
}

}  // namespace
}  // namespace plim::test
