// End to end in a local session on the demo BBS: reply archives packed by the real zip as
// QWK and BlueWave readers send them are taken by the local upload by copy, unpacked by
// the real unzip in the node's upload directory and posted; the new messages are read back
// through the door's own message-base code, and the echo-toss log names the echo.
#include <gtest/gtest.h>

#include "bbsdata/open_area.h"
#include "packets/bluewave_reply_format.h"
#include "packets/qwk_reply_format.h"
#include "platform/dos_path.h"
#include "platform/host_files.h"
#include "session/upload_rig.h"

namespace plim::test {
namespace {

// Gives the text of the demo BBS definition, or an empty string when the file cannot be read;
// SetUp turns the empty case into a test failure.
std::string DemoBbs() {
  auto b = ReadWholeFile(std::string(PLIM_SOURCE_DIR) + "/tools/fixture/demo-bbs.txt");
  return b.ok() ? std::string(b->begin(), b->end()) : std::string();
}

// One message copied out of its base, so that it can still be checked after the base has moved on
// to another message or area. The text holds the lines as they were read, each ended by a line
// feed.
struct Posted {
  std::string from, to, subject;
  bool is_private = false, crash = false;
  NetAddress dest;
  std::string text;
};

// The messages of `area` after the first `skip`, read as the door reads them.
std::vector<Posted> NewMessages(Session& s, int area, std::size_t skip) {
  std::vector<Posted> out;
  // This changes the session's current area and leaves it open, so a test that reads several areas
  // must finish with the base before the next call.
  s.area().OpenArea(static_cast<std::int16_t>(area));
  MessageBase* b = s.area().base();
  b->SeekFirst(1);
  // The index counts the messages found, not their numbers. Skipping the count taken before the
  // upload leaves the new ones, provided they come after the old ones in the base.
  for (std::size_t i = 0; b->SeekFound(); ++i, b->SeekNext()) {
    if (i < skip) continue;
    b->ReadHeader();
    Posted p{b->GetFrom(), b->GetTo(), b->GetSubj(), b->IsPrivate(), b->IsCrash(), {}, {}};
    b->GetDest(p.dest);
    b->RewindText();
    // An empty line ends the loop only at the end of the text, so blank lines inside a message are
    // kept. Lines are read with a limit of 200, and each piece of a longer one gets its own line
    // feed.
    for (std::string line = b->GetNoKludgeString(200); !b->EndOfText() || !line.empty();
         line = b->GetNoKludgeString(200)) {
      p.text += line + "\n";
      // The last line can arrive together with the end of the text; it has been added by now, and
      // no further read is made.
      if (b->EndOfText()) break;
    }
    out.push_back(p);
  }
  return out;
}

// Both tests start from a freshly built demo BBS, its caller loaded, and the message counts of
// areas 1, 2 and 4 taken before anything is uploaded.
class UploadLocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FindProgramOnPath(HostFileSystem(), "zip") || !FindProgramOnPath(HostFileSystem(), "unzip"))
      GTEST_SKIP() << "zip/unzip not installed";
    const std::string demo = DemoBbs();
    ASSERT_FALSE(demo.empty());
    rig.Build(demo);
    Session& s = *rig.session;
    // The demo's caller, with the keys of his last-user record (the echo needs key 1A).
    PrmSource source(HostFileSystem(), rig.built.prm_door_path, rig.built.last_user_door_path,
                     rig.built.drives);
    // An empty result is the success case here; a value stops the set-up.
    ASSERT_FALSE(TryLoadLastUser(source, s.bbs, 1).has_value());
    s.caller_settings.alias = "Joe";
    local_before = NewMessages(s, 1, 0).size();
    echo_before = NewMessages(s, 2, 0).size();
    net_before = NewMessages(s, 4, 0).size();
  }
  UploadRig rig;
  std::size_t local_before = 0, echo_before = 0, net_before = 0;
};

TEST_F(UploadLocalTest, QwkRepliesLandInTheDemoBases) {
  // The message file opens with one blank block, and the replies are appended behind it.
  Bytes msg(kQwkBlockSize, ' ');
  auto add = [&msg](int conference, char status, const std::string& to, const std::string& text) {
    QwkReplyHeader h;
    h.status = status;
    h.date = "12-22-25";
    h.time = "20:30";
    h.to = to;
    h.subject = "From the reader";
    std::string t = text;
    // Rounds up to whole blocks, and the header's count includes its own block. With the QWK block
    // of 128 bytes, the 16 bytes of the first reply give (16 + 127) / 128 = 1 text block and a
    // count of 2.
    const std::size_t blocks = (t.size() + kQwkBlockSize - 1) / kQwkBlockSize;
    t.resize(blocks * kQwkBlockSize, ' ');
    Bytes hb = EncodeQwkReplyHeader(h, conference, static_cast<std::int32_t>(blocks + 1));
    msg.insert(msg.end(), hb.begin(), hb.end());
    msg.insert(msg.end(), t.begin(), t.end());
  };
  // The byte E3 ends a line in QWK text and is read back as a line feed; the status '*' makes the
  // reply private.
  add(1, '*', "Sam Sysop", "A private note.\xE3");
  add(2, ' ', "All", "To the echo.\xE3Second line.\xE3");
  add(5, ' ', "Staff", "For the staff.\xE3");  // the barricade gives Joe the Privil class
  const std::string archive = rig.Zip("muffin.rep", {{"MUFFIN.MSG", msg}});
  EXPECT_EQ(rig.Run(archive), -1);
  Session& s = *rig.session;

  auto local = NewMessages(s, 1, local_before);
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local[0].to, "Sam Sysop");
  EXPECT_TRUE(local[0].is_private);
  EXPECT_EQ(local[0].text.substr(0, 16), "A private note.\n");
  auto echo = NewMessages(s, 2, echo_before);
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_EQ(echo[0].from, "Joe");
  EXPECT_EQ(echo[0].text.substr(0, 26), "To the echo.\nSecond line.\n");
  // Area 5 has no count from SetUp: the 2 is the number of messages the demo definition puts
  // there, and must follow it if that changes.
  EXPECT_EQ(NewMessages(s, 5, 2).size(), 1u);
  auto toss = ReadWholeFile(EchoTossLogPath(HostFileSystem(), s.bbs.params, s.bbs.paths));
  ASSERT_TRUE(toss.ok());
  // The whole file is compared, so the replies to areas 1 and 5 must leave no line in it.
  EXPECT_EQ(std::string(toss->begin(), toss->end()), "MUFFIN\n");
  EXPECT_NE(rig.Log().find("Replies posted: 3, not posted: 0"), std::string::npos) << rig.Log();
  EXPECT_FALSE(PathExistsOnDisk(JoinPath(rig.work(), "upload2")));
}

TEST_F(UploadLocalTest, BlueWaveRepliesLandInTheDemoBases) {
  Session& s = *rig.session;
  s.menu.packet_kind = PacketKind::kBlueWave;
  s.config.zip_unzip = "-o";
  BlueWaveUplHeader h;
  h.tear_line = "DemoReader";
  Bytes upl = EncodeBlueWaveUplHeader(h);
  // The text file given here must match a member name in the archive. Each record carries the
  // address 1:234/57, but only the netmail reply is checked for it.
  auto add = [&upl](const std::string& tag, const std::string& file, std::uint16_t attrs, std::uint16_t net) {
    BlueWaveUplRecord r;
    r.to = "Sam Sysop";
    r.subject = "BlueWave reply";
    r.area_tag = tag;
    r.text_file = file;
    r.msg_attributes = attrs;
    r.net_attributes = net;
    r.dest_zone = 1;
    r.dest_net = 234;
    r.dest_node = 57;
    r.date = 1766435000;
    Bytes e = EncodeBlueWaveUplRecord(r);
    upl.insert(upl.end(), e.begin(), e.end());
  };
  add("LOCAL", "00000.MSG", 0, 0);  // presented under its name: it has no echo tag
  add("MUFFIN", "00001.MSG", 0, 0);
  // The private and crash flags travel in two different attribute words.
  add("NETMAIL", "00002.MSG", kBwUplNetmail | kBwUplPrivate, kBwUplCrash);
  // Longer than the 200 characters NewMessages reads at once, so it comes back split and only its
  // first 200 can be searched for as one run.
  const std::string long_line(300, 'L');
  const std::string archive =
      rig.Zip("muffin.new", {{"MUFFIN.UPL", upl},
                             {"00000.MSG", UploadRig::Text("Local text\r\n" + long_line + "\r\n")},
                             {"00001.MSG", UploadRig::Text("Echo text\r\n")},
                             {"00002.MSG", UploadRig::Text("Netmail text\r\n")}});
  EXPECT_EQ(rig.Run(archive), -1);

  auto local = NewMessages(s, 1, local_before);
  ASSERT_EQ(local.size(), 1u);
  EXPECT_NE(local[0].text.find("Local text\n"), std::string::npos);
  EXPECT_NE(local[0].text.find(long_line.substr(0, 200)), std::string::npos)
      << "kept whole, read back in pieces";
  EXPECT_NE(local[0].text.find("--- DemoReader\n"), std::string::npos);
  auto echo = NewMessages(s, 2, echo_before);
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_EQ(echo[0].subject, "BlueWave reply");
  auto net = NewMessages(s, 4, net_before);
  ASSERT_EQ(net.size(), 1u);
  EXPECT_TRUE(net[0].is_private);
  EXPECT_TRUE(net[0].crash);
  // The record sets no point, so 0 is expected.
  EXPECT_EQ(net[0].dest, (NetAddress{1, 234, 57, 0}));
  EXPECT_NE(rig.Log().find("Replies posted: 3, not posted: 0"), std::string::npos) << rig.Log();
}

}  // namespace
}  // namespace plim::test
