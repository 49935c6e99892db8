// What a download leaves behind and what it says in the cases that go wrong: the received
// marks and pointers written only after the packet arrived (and a write that fails is logged
// with its file and told), an archiver that is missing or fails (logged with its exit code
// and last words, the caller told where the reason is), a caller who hangs up in the middle
// (logged, nothing left in the node's directory), and the pause after the packet limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include "msgbase/message_base.h"
#include "session/download_command.h"
#include "session/download_rig.h"

namespace plim::test {
namespace {

// Area 1 Local (Squish), area 2 Muffin (echo, Squish), area 3 Netmail (*.MSG), area 4
// Files (Squish, private): a file attach to the caller (by his alias, which makes it
// personal) in each of areas 3 and 4, one to somebody else.
const char kBbs[] = R"(layout dos
sysop Sam Sysop
system Muffin Test BBS
packet MUFFIN
class Normal 10
area Local
  access Normal
  attr public private
  messages 4 public
area Muffin
  access Normal
  tag MUFFIN
  attr public echo
  messages 20 echo
area Netmail
  access Normal
  type msg
  attr private net
  message attach Sam Sysop|Joe|nodelist.zip|The new nodelist.
area Files
  access Normal
  attr private public
  message attach Sam Sysop|Joe|report.txt|Your report.
  message attach Sam Sysop|Ann Other|report.txt|Her copy.
)";

class DownloadOutcomesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.Build(kBbs);
    Session& s = *rig.session;
    for (int a = 1; a <= 4; ++a) s.caller_settings.SetTagged(a, true);
    attach_dir = ResolveCase(s.bbs.paths.ToHost(s.bbs.params.attach_directory));
    ASSERT_TRUE(MakeDirectories(attach_dir).ok());
    ASSERT_TRUE(WriteWholeFile(JoinPath(attach_dir, "nodelist.zip"), Bytes{'N'}).ok());
    ASSERT_TRUE(WriteWholeFile(JoinPath(attach_dir, "report.txt"), Bytes{'R'}).ok());
    rig.Output();
  }
  SendFileFunction Send(bool ok) {
    return [ok](const std::string&) { return ok; };
  }
  // Whether message `n` of area `area` is marked received in its base on disk.
  bool Received(int area, std::uint32_t n) {
    rig.session->area().OpenArea(static_cast<std::int16_t>(area));
    MessageBase* base = rig.session->area().base();
    base->SeekFirst(n);
    if (!base->SeekFound() || base->GetMsgNum() != n) return false;
    base->ReadHeader();
    return base->IsReceived();
  }
  DownloadRig rig;
  std::string attach_dir;
};

// Both base kinds get the received mark of a sent personal attach - after the packet
// arrived, never before or after a failed transfer; the attach to somebody else never.
TEST_F(DownloadOutcomesTest, ReceivedMarksAreWrittenOnlyAfterThePacketArrived) {
  Session& s = *rig.session;
  s.menu.packet_kind = PacketKind::kBlueWave;
  s.menu.packet_file_name = "MUFFIN.TU1";
  std::string list;
  rig.runner.on_run = [&](const RecordedCommand&) {
    auto b = ReadWholeFile(JoinPath(rig.work(), "bluelist"));
    if (b.ok()) list.assign(b->begin(), b->end());
    // While the archiver runs nothing is marked yet.
    EXPECT_FALSE(Received(3, 1));
    EXPECT_FALSE(Received(4, 1));
    (void)WriteWholeFile(JoinPath(rig.work(), "MUFFIN.TU1"), Bytes{'P', 'K'});
  };
  rig.Type("yn ");
  EXPECT_EQ(rig.Run(true, Send(false)), -1);
  EXPECT_NE(list.find("\nnodelist.zip\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\nreport.txt\n"), std::string::npos) << list;
  EXPECT_FALSE(Received(3, 1));
  EXPECT_FALSE(Received(4, 1));

  rig.Type("yn");
  EXPECT_EQ(rig.Run(true, Send(true)), -1);
  EXPECT_TRUE(Received(3, 1));   // *.MSG
  EXPECT_TRUE(Received(4, 1));   // Squish
  EXPECT_FALSE(Received(4, 2));  // not the caller's
  EXPECT_NE(rig.Log().find("Result of transfer:OK"), std::string::npos);
}

// A pointer that cannot be written (the last-read file is no file) does not pass for
// success: the log names the area and the file, and the caller hears it.
TEST_F(DownloadOutcomesTest, PointerThatCannotBeWrittenIsLoggedWithItsFileAndTold) {
  Session& s = *rig.session;
  s.area().OpenArea(2);
  const std::string sql = s.area().CallerLastReadFile();
  ASSERT_NE(sql, "");
  (void)RemoveFile(sql);
  ASSERT_TRUE(MakeDirectories(sql).ok());
  rig.ArchiverMakesArchive();
  rig.Type("yn ");
  EXPECT_EQ(rig.Run(true, Send(true)), -1);
  const std::string log = rig.Log();
  EXPECT_NE(log.find("Last-read pointer of area 2 (MUFFIN) not written to " + sql), std::string::npos) << log;
  EXPECT_NE(log.find("Result of transfer:OK"), std::string::npos);
  EXPECT_EQ(log.find("area 1 (Local) not written"), std::string::npos);
  EXPECT_EQ(rig.LastRead(1), 4u);
  EXPECT_NE(rig.Output().find("Your packet was sent, but the BBS's files could not be updated"),
            std::string::npos);
}

TEST_F(DownloadOutcomesTest, FailedArchiverIsLoggedWithItsExitCodeAndLastLine) {
  rig.runner.PushExitCode(2);
  rig.runner.on_run = [&](const RecordedCommand& c) {
    const std::string said = "7-Zip 16.02\nScanning\n\nERROR: welcome.txt : No such file\n\n";
    EXPECT_EQ(::write(c.options.stderr_fd, said.data(), said.size()), static_cast<ssize_t>(said.size()));
  };
  rig.Type("yn ");
  EXPECT_EQ(rig.Run(true, Send(true)), -1);
  const std::string log = rig.Log();
  EXPECT_NE(log.find("Archiver " + rig.FakeArchiver() + " failed, exit code 2"), std::string::npos) << log;
  EXPECT_NE(log.find("Archiver said: ERROR: welcome.txt : No such file"), std::string::npos) << log;
  const std::string out = rig.Output();
  EXPECT_NE(out.find("Error During Package Compression."), std::string::npos);
  EXPECT_NE(out.find("The sysop can find the reason in the log."), std::string::npos);
  EXPECT_TRUE(rig.WorkFiles().empty());
  EXPECT_EQ(rig.LastRead(2), 0u);
}

// The caller's archiver program went away: he is told before any scan, the log says which
// program, and his tags and choices stay as they were.
TEST_F(DownloadOutcomesTest, MissingArchiverIsToldAndLoggedBeforeAnything) {
  Session& s = *rig.session;
  ASSERT_TRUE(RemoveFile(rig.FakeArchiver()).ok());
  s.config.zip_compress = "no-such-zip.exe";
  s.caller_settings.archiver = 0;
  const UserSettings before = s.caller_settings;
  rig.Type(" ");
  EXPECT_EQ(rig.Run(true, Send(true)), -1);
  EXPECT_NE(rig.Output().find("Your archiver (ZIP) is not available on this system."), std::string::npos);
  EXPECT_NE(rig.Log().find("Archiver ZIP not found on PATH: no-such-zip.exe (zipcompress)"),
            std::string::npos);
  EXPECT_EQ(rig.Log().find("QWK Download"), std::string::npos);
  EXPECT_TRUE(rig.runner.commands.empty());
  EXPECT_EQ(s.caller_settings, before);
}

// The caller hangs up while the packet is built or sent: the log says so and the node's
// directory keeps no piece of the packet.
TEST_F(DownloadOutcomesTest, DroppedDownloadIsLoggedAndItsPiecesRemoved) {
  rig.runner.on_run = [&](const RecordedCommand&) {
    (void)WriteWholeFile(JoinPath(rig.work(), "MUFFIN.QWK"), Bytes{'P', 'K'});
  };
  rig.Type("yn");
  const SendFileFunction hang_up = [&](const std::string&) {
    rig.conn->carrier = false;
    return false;
  };
  EXPECT_EQ(rig.Run(true, hang_up), 3);
  EXPECT_NE(rig.Log().find("Download broken off (carrier lost); the packet was removed"), std::string::npos)
      << rig.Log();
  EXPECT_TRUE(rig.WorkFiles().empty());
  EXPECT_EQ(rig.LastRead(2), 0u);
}

// The pause after "Maximum Package Size Reached" lets the caller read it; a download the
// limit did not cut never waits, also when it holds exactly as many messages as the limit.
TEST_F(DownloadOutcomesTest, OnlyADownloadCutByTheLimitPauses) {
  const struct {
    std::int16_t limit;
    bool pauses;
  } cases[] = {{10, true}, {27, false}, {500, false}};  // 27 new messages in all
  for (const auto& c : cases) {
    DownloadRig fresh;
    fresh.Build(kBbs);
    Session& s = *fresh.session;
    for (int a = 1; a <= 4; ++a) s.caller_settings.SetTagged(a, true);
    s.menu.packet_limit = c.limit;
    fresh.ArchiverMakesArchive();
    fresh.Output();
    fresh.Type("yn");
    const std::int64_t before = fresh.clock.MonotonicMs();
    EXPECT_EQ(fresh.Run(true, [](const std::string&) { return true; }), -1);
    const std::int64_t waited = fresh.clock.MonotonicMs() - before;
    const std::string out = fresh.Output();
    EXPECT_EQ(out.find("Maximum Package Size Reached") != std::string::npos, c.pauses) << c.limit;
    if (c.pauses) {
      EXPECT_GE(waited, 1500) << c.limit;
    } else {
      EXPECT_LT(waited, 1000) << c.limit;
    }
  }
}

}  // namespace
}  // namespace plim::test
