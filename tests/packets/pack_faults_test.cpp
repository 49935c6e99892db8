// Packing into the work directory while the file system fails: the disk full after any
// number of bytes, the work directory refused, reads of the bases coming back short. A
// packet that cannot be written fails with its reason; nothing of it is left in the work
// directory; no last-read pointer moves; every base reads as before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "packets/pack_mail.h"
#include "packets/pack_mail_rig.h"
#include "platform/host_files.h"
#include "support/faulty_file_system.h"

namespace plim::test {
namespace {

const char kBbs[] = R"(layout dos
sysop Sam Sysop
system Muffin Test BBS
packet MUFFIN
class Normal 10
area Local
  access Normal
  attr public private
  messages 6 public
area Muffin
  access Normal
  tag MUFFIN
  attr public echo
  messages 30 echo
area Netmail
  access Normal
  type msg
  attr private
  messages 4 private
  message private Sam Sysop|Joe User|For you|Only you read this.
)";

struct Fault {
  std::string name;
  std::function<void(FaultyFileSystem&)> apply;
  bool pack_fails;  // false: a packet may be made of what could be read (short reads)
};

class PackFaultsTest : public ::testing::TestWithParam<PacketFormat> {
 protected:
  void SetUp() override {
    rig.file_system = &faulty;
    rig.Build(kBbs);
    rig.TagAll();
    rig.Output();
  }

  // Every area's messages as the scan counts them, and the caller's pointers.
  std::vector<std::uint32_t> BaseState() {
    std::vector<std::uint32_t> state;
    for (int n = 1; n <= rig.bbs.areas.AreaCount(); ++n) {
      rig.area->OpenArea(static_cast<std::int16_t>(n));
      state.push_back(rig.area->current_msg_count());
      state.push_back(rig.LastRead(n));
    }
    rig.area->OpenArea(1);
    return state;
  }

  FaultyFileSystem faulty;
  MailRig rig;
};

TEST_P(PackFaultsTest, APacketThatCannotBeWrittenFailsAndLeavesNothing) {
  std::vector<Fault> faults = {
      {"the work directory refused", [](FaultyFileSystem& fs) { fs.DenyPath("/work/"); }, true},
      {"short reads", [](FaultyFileSystem& fs) { fs.ShortReads(7); }, false},
  };
  for (std::uint64_t room : {0, 1, 200, 1000, 3000, 6000}) {
    faults.push_back({"the disk full after " + std::to_string(room) + " bytes",
                      [room](FaultyFileSystem& fs) { fs.FailWritesAfter(room); }, true});
  }
  const std::vector<std::uint32_t> before = BaseState();
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    MailScope scope = rig.Scope();
    scope.format = GetParam();
    rig.io_rig.conn.Type("x");
    const ScanResult scan = ScanMail(rig.io().view(), scope, true, 1, 500);
    auto writer = MakeWriter(GetParam(), rig, scope);
    const int faults_before = faulty.faults();
    f.apply(faulty);
    Result<PackResult> r = PackMail(rig.io().view(), scope, *writer, GetParam(), scan, true, 1, 500);
    faulty.Heal();
    rig.Output();
    EXPECT_GT(faulty.faults(), faults_before) << "the fault was met";
    if (f.pack_fails) {
      EXPECT_FALSE(r.ok()) << "the failure is reported";
    }
    if (!r.ok()) {
      EXPECT_FALSE(r.status().ToString().empty());
      EXPECT_EQ(FindFiles(rig.work(), "*", EntryKind::kAny).size(), 0u) << "nothing of the packet is left";
    } else {
      writer->Abort();
    }
    EXPECT_EQ(BaseState(), before) << "every base and pointer as it was";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, PackFaultsTest,
                         ::testing::Values(PacketFormat::kQwk, PacketFormat::kBlueWave),
                         [](const auto& info) {
                           return info.param == PacketFormat::kQwk ? "Qwk" : "BlueWave";
                         });

}  // namespace
}  // namespace plim::test
