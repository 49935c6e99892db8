// The upload command in a session: reply archives packed by the real zip, taken by the local
// upload by copy (or handed over by a remote transfer), unpacked in the node's private
// upload directory and posted; the door's own files stay untouched, the upload directory
// goes, and a packet with anything not posted is kept in the work directory's bad folder,
// before any prompt; an archive that unpacks past the limits is refused whole.
#include "session/upload_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "packets/bluewave_reply_format.h"
#include "packets/offline_config.h"
#include "packets/qwk_reply_format.h"
#include "platform/dos_path.h"
#include "platform/host_files.h"
#include "upload_rig.h"

namespace plim::test {
namespace {

// Runs the upload command from packed archive to posted message. A test builds the message files
// in memory, packs them with the rig, and either types the archive's path through Run or passes
// RunUploadCommand a callback that plays the transfer by filling the receive directory. It then
// reads back the message base, the log and the work directory. Areas are numbered in the order
// listed here, and Local starts with two messages, so a count of 2 means nothing was posted there.
// The caller's level is 10, which opens Local and Muffin but not Staff at 100.
const char kBbs[] = R"(layout dos
sysop Sam Sysop
system Muffin Test BBS
packet MUFFIN
class Normal 10
class Sysop 100
area Local
  access Normal
  attr public private realname
  messages 2 public
area Muffin
  access Normal
  type msg
  tag MUFFIN_ECHO
  attr public echo alias
  address 1:234/5
area Staff
  access Sysop
  tag STAFF
  attr public realname
)";

Bytes QwkMsg(const std::vector<std::pair<int, std::string>>& replies) {
  // The file opens with one blank block before the first reply, and the replies start right behind
  // it.
  Bytes f(kQwkBlockSize, ' ');
  for (const auto& [conference, text] : replies) {
    QwkReplyHeader h;
    h.date = "12-22-25";
    h.time = "10:11";
    h.to = "ALL";
    h.subject = "Upload test";
    std::string t = text;
    // Pads the text to exactly one block, and would cut a longer one. With its header each reply
    // is therefore two blocks, the 2 passed to the encoder.
    t.resize(kQwkBlockSize, ' ');
    Bytes hb = EncodeQwkReplyHeader(h, conference, 2);
    f.insert(f.end(), hb.begin(), hb.end());
    f.insert(f.end(), t.begin(), t.end());
  }
  return f;
}

// An empty list still gives a complete file with just the header, which the offline configuration
// test uses to send a packet without replies.
Bytes Upl(const std::vector<BlueWaveUplRecord>& records) {
  BlueWaveUplHeader h;
  h.tear_line = "TestReader";
  Bytes b = EncodeBlueWaveUplHeader(h);
  for (const auto& r : records) {
    Bytes e = EncodeBlueWaveUplRecord(r);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

// The fixed subject "BW upload" tells these replies from the QWK ones in the lists that Subjects
// returns.
BlueWaveUplRecord Rec(const std::string& tag, const std::string& file) {
  BlueWaveUplRecord r;
  r.to = "All";
  r.subject = "BW upload";
  r.area_tag = tag;
  r.text_file = file;
  r.date = 1766430000;
  return r;
}

// Lists an area as "subject|sender" in message order from message 1, so back() is the newest and
// the sender shows whether the real name or the alias was used. It opens the area on the session
// itself, so call it after the command has run.
std::vector<std::string> Subjects(Session& s, int area) {
  std::vector<std::string> out;
  s.area().OpenArea(static_cast<std::int16_t>(area));
  MessageBase* b = s.area().base();
  b->SeekFirst(1);
  while (b->SeekFound()) {
    b->ReadHeader();
    out.push_back(b->GetSubj() + "|" + b->GetFrom());
    b->SeekNext();
  }
  return out;
}

class UploadCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests run the real archivers. A skip in SetUp also skips the test body, so no test goes
    // on with a rig that was not built.
    if (!FindProgramOnPath(HostFileSystem(), "zip") || !FindProgramOnPath(HostFileSystem(), "unzip"))
      GTEST_SKIP() << "zip/unzip not installed";
    rig.Build(kBbs);
  }
  // The 2 in upload2 is the node number that UploadRig::Build gives the session.
  bool NothingLeft() { return !PathExistsOnDisk(JoinPath(rig.work(), "upload2")); }
  std::vector<std::string> Bad() {
    std::vector<std::string> n;
    for (const auto& e : FindFiles(JoinPath(rig.work(), "bad"), "*")) n.push_back(e.name);
    return n;
  }
  // Compares against the contents that Build wrote. Some archives carry files of the same names
  // with other text, so an unpack into the start directory would show here.
  void DoorFilesUntouched() {
    EXPECT_EQ(*ReadWholeFile(JoinPath(rig.start(), "plim.ini")), UploadRig::Text("[real]\r\n"));
    EXPECT_EQ(*ReadWholeFile(JoinPath(rig.start(), "plimuser.dat")), UploadRig::Text("users"));
  }
  UploadRig rig;
};

TEST_F(UploadCommandTest, QwkReplyInMixedCaseIsPostedAndTheDoorsFilesStay) {
  // Conference 1 is Local, which posts under the real name, and conference 2 is Muffin, which uses
  // the alias; the two senders expected below follow from that. \xE3 is the QWK line end.
  const std::string archive =
      rig.Zip("muffin.rep", {{"MUFFIN.MSG", QwkMsg({{1, "Hello\xE3"}, {2, "Echo\xE3"}})},
                             {"plim.ini", UploadRig::Text("[evil]")},
                             {"PLIMUSER.DAT", UploadRig::Text("evil")}});
  const std::string cwd = CurrentDirectory();
  EXPECT_EQ(rig.Run(archive), -1);
  EXPECT_EQ(CurrentDirectory(), cwd) << "the door's current directory is its own again";
  EXPECT_EQ(Subjects(*rig.session, 1).back(), "Upload test|Joe User");
  // Muffin starts empty, so the whole list can be compared, while Local already has messages and
  // only its last one is checked.
  EXPECT_EQ(Subjects(*rig.session, 2), (std::vector<std::string>{"Upload test|Jolly Joe"}));
  DoorFilesUntouched();
  EXPECT_TRUE(NothingLeft());
  EXPECT_TRUE(Bad().empty());
  const std::string log = rig.Log();
  EXPECT_NE(log.find("Uploaded messages"), std::string::npos);
  EXPECT_NE(log.find("Replies posted: 2, not posted: 0"), std::string::npos) << log;
  EXPECT_TRUE(IsRegularFile(archive)) << "the sysop's own copy stays where it was";
}

TEST_F(UploadCommandTest, QwkReplyWithARefusalIsKeptInTheBadFolder) {
  const std::string archive =
      rig.Zip("MUFFIN.REP", {{"muffin.msg", QwkMsg({{1, "ok"}, {3, "staff"}, {9, "none"}})}});
  EXPECT_EQ(rig.Run(archive), -1);
  // Two fixture messages plus the one accepted reply: a refusal does not hold back the other
  // replies, yet the whole packet is kept.
  EXPECT_EQ(Subjects(*rig.session, 1).size(), 3u);
  EXPECT_TRUE(Subjects(*rig.session, 3).empty());
  EXPECT_EQ(Bad(), (std::vector<std::string>{"MUFFIN.REP.1"}));
  const std::string log = rig.Log();
  // Replies are numbered from 1 by their place in the packet, counting the posted ones, so the
  // Staff reply is 2 and the one to conference 9 is 3.
  EXPECT_NE(log.find("Reply not posted: reply 2 to STAFF: no access to the area"), std::string::npos) << log;
  EXPECT_NE(log.find("Reply not posted: reply 3 to conference 9: no such conference"), std::string::npos);
  EXPECT_NE(log.find("Reply packet kept as "), std::string::npos);
  EXPECT_TRUE(NothingLeft());
}

TEST_F(UploadCommandTest, ArchiveWithoutMessageFileOrNotAnArchiveIsKept) {
  // 500 bytes of x are no archive, so unpacking yields no message file. The log reports it as a
  // message that can't be found, and the packet is kept like one with refused replies.
  ASSERT_TRUE(WriteWholeFile(JoinPath(rig.outside(), "MUFFIN.REP"), Bytes(500, 'x')).ok());
  EXPECT_EQ(rig.Run(JoinPath(rig.outside(), "MUFFIN.REP")), -1);
  EXPECT_NE(rig.Log().find("Can't find uploaded message !!"), std::string::npos);
  EXPECT_EQ(Bad(), (std::vector<std::string>{"MUFFIN.REP.1"}));
  EXPECT_EQ(Subjects(*rig.session, 1).size(), 2u);
  DoorFilesUntouched();
}

TEST_F(UploadCommandTest, MissingUploadIsTold) {
  EXPECT_EQ(rig.Run(JoinPath(rig.outside(), "nothing.rep")), -1);
  EXPECT_NE(rig.Screen().find("I can't find Uploaded REP file !!!"), std::string::npos) << rig.Screen();
  EXPECT_TRUE(NothingLeft());
  // With no file received there is no packet to keep, unlike the failed unpack above.
  EXPECT_TRUE(Bad().empty());
}

TEST_F(UploadCommandTest, BlueWaveReplyWithOfflineConfiguration) {
  Session& s = *rig.session;
  s.menu.packet_kind = PacketKind::kBlueWave;
  s.config.zip_unzip = "-o";
  s.config.no_config = false;
  // Local starts tagged so that the test can see the tag removed: the area list in the packet
  // replaces the caller's selection and does not add to it.
  s.caller_settings.SetTagged(1, true);
  // Letter case differs on purpose: the tag muffin_echo must match MUFFIN_ECHO, and the record's
  // 00001.MSG must find the packed 00001.msg.
  const std::string archive = rig.Zip(
      "muffin.new", {{"MUFFIN.UPL", Upl({Rec("muffin_echo", "00000.MSG"), Rec("LOCAL", "00001.MSG")})},
                     {"00000.MSG", UploadRig::Text("Echo reply\r\n")},
                     {"00001.msg", UploadRig::Text("Local reply\r\n")},
                     {"MUFFIN.PDQ", EncodePdq(kPdqAreaChanges, {"MUFFIN_ECHO", "STAFF"})},
                     {"plim.ini", UploadRig::Text("[evil]")}});
  EXPECT_EQ(rig.Run(archive), -1);
  EXPECT_EQ(Subjects(s, 2), (std::vector<std::string>{"BW upload|Jolly Joe"}));
  EXPECT_EQ(Subjects(s, 1).back(), "BW upload|Joe User");
  EXPECT_FALSE(s.caller_settings.IsTagged(1));
  EXPECT_TRUE(s.caller_settings.IsTagged(2));
  // STAFF is in the list too, but the caller has no access to it, so it must stay untagged.
  EXPECT_FALSE(s.caller_settings.IsTagged(3));
  DoorFilesUntouched();
  EXPECT_TRUE(NothingLeft());
  EXPECT_TRUE(Bad().empty());
}

TEST_F(UploadCommandTest, BlueWaveOfflineConfigurationOnlyWhenAllowed) {
  Session& s = *rig.session;
  s.menu.packet_kind = PacketKind::kBlueWave;
  s.config.zip_unzip = "-o";
  // With no_config set the area list must be ignored, so the tags stay as they were: 1 tagged, 2
  // not.
  s.config.no_config = true;
  s.caller_settings.SetTagged(1, true);
  const std::string archive = rig.Zip(
      "MUFFIN.NEW", {{"MUFFIN.UPL", Upl({})}, {"MUFFIN.PDQ", EncodePdq(kPdqAreaChanges, {"MUFFIN_ECHO"})}});
  EXPECT_EQ(rig.Run(archive), -1);
  EXPECT_TRUE(s.caller_settings.IsTagged(1));
  EXPECT_FALSE(s.caller_settings.IsTagged(2));
}

TEST_F(UploadCommandTest, BlueWaveReplyNamingTheDoorsFilesDeletesNothing) {
  Session& s = *rig.session;
  s.menu.packet_kind = PacketKind::kBlueWave;
  s.config.zip_unzip = "-o";
  // The text file name climbs three levels, which from a directory such as work/upload2/received
  // leads to the rig's root and then to the door's own plimuser.dat. The reply must be refused and
  // that file left in place.
  const std::string archive =
      rig.Zip("MUFFIN.NEW", {{"MUFFIN.UPL", Upl({Rec("LOCAL", "../../../start/plimuser.dat")})}});
  EXPECT_EQ(rig.Run(archive), -1);
  DoorFilesUntouched();
  EXPECT_EQ(Subjects(s, 1).size(), 2u);
  EXPECT_EQ(Bad(), (std::vector<std::string>{"MUFFIN.NEW.1"}));
}

TEST_F(UploadCommandTest, RemoteTransferReceivesIntoAFreshUploadDirectory) {
  UploadRig remote;
  remote.Build(kBbs, /*remote_session=*/true);
  Session& s = *remote.session;
  // A stale reply from an earlier upload of this node is never taken.
  ASSERT_TRUE(MakeDirectories(JoinPath(remote.work(), "upload2/received")).ok());
  ASSERT_TRUE(
      WriteWholeFile(JoinPath(remote.work(), "upload2/received/MUFFIN.REP"), Bytes{'o', 'l', 'd'}).ok());
  std::vector<std::string> asked;
  remote.Type(" ");
  // This callback reports success without delivering a file. It records the name asked for and
  // checks that the stale MUFFIN.REP was cleared before the transfer began.
  RunUploadCommand(s, [&](const std::string& description, const std::string& directory) {
    asked.push_back(description);
    EXPECT_TRUE(FindFiles(directory, "*").empty());
    return true;
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"MUFFIN.REP"}));
  const std::string archive = remote.Zip("x.zip", {{"MUFFIN.MSG", QwkMsg({{1, "remote"}})}});
  remote.Type(" ");
  RunUploadCommand(s, [&](const std::string&, const std::string& directory) {
    // The door asks for MUFFIN.REP, but a sender may use lower case, and the file must still be
    // found.
    return CopyFileTo(archive, JoinPath(directory, "muffin.rep")).ok();
  });
  // 2 + 1 = 3: just the reply of the second run is posted, nothing from the first.
  EXPECT_EQ(Subjects(s, 1).size(), 3u);
  EXPECT_TRUE(!PathExistsOnDisk(JoinPath(remote.work(), "upload2")));
  const std::string shown = remote.conn->TakeOutput();
  EXPECT_NE(shown.find("Upload your REP File now."), std::string::npos);
  EXPECT_NE(shown.find("Posted on Local"), std::string::npos) << shown;
}

TEST_F(UploadCommandTest, CarrierLostDuringTheImportKeepsThePacketAndEndsWithThree) {
  UploadRig remote;
  remote.Build(kBbs, /*remote_session=*/true);
  Session& s = *remote.session;
  // Fifty replies make a partial import visible, as a count somewhere between 3 and 52.
  std::vector<std::pair<int, std::string>> many(50, {1, "text"});
  const std::string archive = remote.Zip("x.zip", {{"MUFFIN.MSG", QwkMsg(many)}});
  int code = -1;
  try {
    RunUploadCommand(s, [&](const std::string&, const std::string& directory) {
      const bool ok = CopyFileTo(archive, JoinPath(directory, "MUFFIN.REP")).ok();
      remote.conn->carrier = false;  // the caller hangs up as the transfer ends
      // The transfer itself still reports success, so the packet is complete on disk and must be
      // kept when the door ends.
      return ok;
    });
  } catch (const ProcessEnd& end) {
    code = end.exit_code;
  }
  EXPECT_EQ(code, 3);
  EXPECT_EQ(Subjects(s, 1).size(), 2u) << "nothing is posted for a caller who is gone";
  std::vector<std::string> bad;
  for (const auto& e : FindFiles(JoinPath(remote.work(), "bad"), "*")) bad.push_back(e.name);
  EXPECT_EQ(bad, (std::vector<std::string>{"MUFFIN.REP.1"}));
  EXPECT_NE(remote.Log().find("Upload interrupted"), std::string::npos) << remote.Log();
}

// A caller who hangs up as soon as the door asks for a key.
class HangsUpAtThePrompt : public FakeConnection {
 public:
  void Send(std::string_view bytes) override {
    // Records the bytes before dropping carrier, since the base class discards output once carrier
    // is gone. The prompt has to arrive in a single Send for the search to match it.
    FakeConnection::Send(bytes);
    if (bytes.find("Press Any Key") != std::string_view::npos) carrier = false;
  }
};

// Refused replies, then the line drops at "Press Any Key": the packet is already kept and
// the totals logged, for QWK and BlueWave alike.
TEST_F(UploadCommandTest, HangUpAtThePromptAfterRefusalsLosesNothing) {
  for (const bool qwk : {true, false}) {
    SCOPED_TRACE(qwk ? "QWK" : "BlueWave");
    UploadRig remote;
    remote.Build(kBbs, /*remote_session=*/true);
    Session& s = *remote.session;
    // Set does not update remote.conn, which Build pointed at the connection replaced here, so
    // this test uses neither remote.Type nor TakeOutput.
    s.connection.Set(std::make_unique<HangsUpAtThePrompt>());  // the line is open already
    s.menu.packet_kind = qwk ? PacketKind::kQwk : PacketKind::kBlueWave;
    s.config.zip_unzip = "-o";
    const std::string archive =
        qwk ? remote.Zip("x.zip", {{"MUFFIN.MSG", QwkMsg({{1, "ok"}, {3, "staff only"}})}})
            : remote.Zip("x.zip",
                         {{"MUFFIN.UPL", Upl({Rec("LOCAL", "00000.MSG"), Rec("STAFF", "00001.MSG")})},
                          {"00000.MSG", UploadRig::Text("posted\r\n")},
                          {"00001.MSG", UploadRig::Text("refused\r\n")}});
    const std::string name = qwk ? "MUFFIN.REP" : "MUFFIN.NEW";
    int code = -1;
    try {
      RunUploadCommand(s, [&](const std::string&, const std::string& directory) {
        return CopyFileTo(archive, JoinPath(directory, name)).ok();
      });
    } catch (const ProcessEnd& end) {
      code = end.exit_code;
    }
    EXPECT_EQ(code, 3) << "the door ends at the prompt";
    // The accepted reply was posted before the prompt, so the hang-up does not undo it: 2 + 1 = 3.
    EXPECT_EQ(Subjects(s, 1).size(), 3u);
    std::vector<std::string> bad;
    for (const auto& e : FindFiles(JoinPath(remote.work(), "bad"), "*")) bad.push_back(e.name);
    EXPECT_EQ(bad, (std::vector<std::string>{name + ".1"}));
    EXPECT_NE(remote.Log().find("Replies posted: 1, not posted: 1"), std::string::npos) << remote.Log();
    EXPECT_FALSE(PathExistsOnDisk(JoinPath(remote.work(), "upload2")));
  }
}

// More than UploadFileLimit in one file, or UploadTotalLimit in all: nothing is posted,
// the caller is told, the packet is kept.
TEST_F(UploadCommandTest, ArchivePastTheUnpackLimitsIsRefusedWholeAndKept) {
  const Bytes big = QwkMsg(std::vector<std::pair<int, std::string>>(9000, {1, "x"}));   // 2.2 MB
  const Bytes part = QwkMsg(std::vector<std::pair<int, std::string>>(3600, {1, "x"}));  // 0.9 MB
  // The single big file is over both limits, and the log must name the one for a single file. In
  // the second case each part is 128 + 3600 * 256 = 921728 bytes, under 1 MB, but three make
  // 2765184, over 2 MB.
  const struct {
    std::vector<std::pair<std::string, Bytes>> files;
    std::string log;
  } cases[] = {
      {{{"MUFFIN.MSG", big}},
       "Upload: MUFFIN.REP unpacks to more than 1 MB in one file (UploadFileLimit); refused"},
      // Every file fits, all together do not.
      {{{"MUFFIN.MSG", part}, {"A.TXT", part}, {"B.TXT", part}},
       "Upload: MUFFIN.REP unpacks to more than 2 MB in all (UploadTotalLimit); refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    UploadRig local;
    local.Build(kBbs);
    Session& s = *local.session;
    s.config.upload_file_limit_mb = 1;
    s.config.upload_total_limit_mb = 2;
    EXPECT_EQ(local.Run(local.Zip("MUFFIN.REP", c.files)), -1);
    EXPECT_EQ(Subjects(s, 1).size(), 2u) << "nothing of a refused packet is posted";
    EXPECT_NE(
        local.Screen().find("Your reply packet unpacks to more than this BBS accepts; nothing was posted."),
        std::string::npos)
        << local.Screen();
    std::vector<std::string> bad;
    for (const auto& e : FindFiles(JoinPath(local.work(), "bad"), "*")) bad.push_back(e.name);
    EXPECT_EQ(bad, (std::vector<std::string>{"MUFFIN.REP.1"}));
    const std::string log = local.Log();
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    // A refused packet is counted as one item not posted, however many replies it holds.
    EXPECT_NE(log.find("Replies posted: 0, not posted: 1"), std::string::npos) << log;
    EXPECT_FALSE(PathExistsOnDisk(JoinPath(local.work(), "upload2")));
  }
}

// A link in place of the bad folder is never followed: the packet stays where it was
// received, and the log says so.
TEST_F(UploadCommandTest, BadFolderThatIsALinkIsNotFollowed) {
  const std::string victim = rig.Path("msgbase");
  ASSERT_TRUE(MakeDirectories(victim).ok());
  // The link has to exist before the command runs, so that the door meets it when it wants to keep
  // the packet.
  std::filesystem::create_symlink(victim, JoinPath(rig.work(), "bad"));
  // The one reply goes to Staff and is refused, which is what makes the door try to keep the
  // packet.
  const std::string archive = rig.Zip("MUFFIN.REP", {{"MUFFIN.MSG", QwkMsg({{3, "staff"}})}});
  EXPECT_EQ(rig.Run(archive), -1);
  // kAny widens the search beyond regular files, so the check also covers other kinds of entry
  // made behind the link.
  EXPECT_TRUE(FindFiles(victim, "*", EntryKind::kAny).empty());
  const std::string log = rig.Log();
  EXPECT_NE(log.find(JoinPath(rig.work(), "bad") + " is a symbolic link"), std::string::npos) << log;
  EXPECT_NE(log.find("Reply packet left as " + JoinPath(rig.work(), "upload2/received/MUFFIN.REP")),
            std::string::npos)
      << log;
  // Here the upload directory stays, because it holds the sole received copy of the packet.
  EXPECT_TRUE(IsRegularFile(JoinPath(rig.work(), "upload2/received/MUFFIN.REP")));
}

}  // namespace
}  // namespace plim::test
