// End to end: the caller uploads reply packets over a real line with the real sz, packed by
// the real 7z as readers pack them - a QWK .REP holding <ROOT>.MSG in 128-byte blocks, and
// a BlueWave .NEW holding the .UPL and a text file per reply, written against the tags of
// a BlueWave packet the caller first downloaded with the real rz - into a BBS with areas of
// every style, in both host forms (max.prm and TOML). Each packet is uploaded twice. The
// messages are read back from the bases through the door's own code (and Squish control
// information from the files), and the echo-toss log is read where the BBS's tosser reads
// it: the file the configuration names, by that exact name.
#include <gtest/gtest.h>

#include <cstdlib>

#include "bbsdata/bbs_fixture.h"
#include "bbsdata/message_base_factory.h"
#include "bbsdata/open_area.h"
#include "e2e/e2e_flow.h"
#include "e2e/e2e_packets.h"
#include "e2e/e2e_rig.h"
#include "e2e/e2e_text.h"
#include "fixture/fixture_host_toml.h"
#include "msgbase/fido_store.h"
#include "packets/bluewave_format.h"
#include "packets/bluewave_reply_format.h"
#include "packets/reply_rig.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

// 1 LOCAL_REAL (Squish), 2 LOCAL_ALIAS (*.MSG), 3 LOCAL_PLAIN (Squish, neither style),
// 4 ECHO_REAL (Squish, origin text, a point), 5 ECHO_PLAIN (*.MSG, 0:0/0), 6 NETMAIL
// (*.MSG, 0:0/0), 7 and 8 echoes with 25-character tags that agree in 20.
constexpr char kStyles[] = R"(sysop Sam Sysop
system Muffin Test BBS
packet MUFFIN
class Normal 10
class Sysop 100
area LocalReal
  access Normal
  tag LOCAL_REAL
  attr public private realname
  messages 2 public
area LocalAlias
  access Normal
  type msg
  tag LOCAL_ALIAS
  attr public private alias
  messages 2 public
area LocalPlain
  access Normal
  tag LOCAL_PLAIN
  attr public private
  messages 1 public
area EchoReal
  access Normal
  tag ECHO_REAL
  attr public echo realname
  address 1:234/56.7
  origin Muffin's own echo
  messages 3 echo
area EchoPlain
  access Normal
  type msg
  tag ECHO_PLAIN
  attr public echo
  messages 2 echo
area Netmail
  access Normal
  type msg
  tag NETMAIL
  attr net private
area LongOne
  access Normal
  tag A_VERY_LONG_ECHO_AREA_ONE
  attr public echo realname
  address 1:234/56
  messages 1 echo
area LongTwo
  access Normal
  tag A_VERY_LONG_ECHO_AREA_TWO
  attr public echo realname
  address 1:234/56
  messages 1 echo
lastuser 1
  name Jim Caller
  alias Jim
  level 10
  minutes 60
)";

// The BBS after the door is gone, read as the door reads it.
struct Bases {
  // Members are declared in order of dependence: the files use the clock, the factory uses the
  // files, and the area uses the factory. Destruction runs in reverse, so each goes before what it
  // was built on.
  std::unique_ptr<Clock> clock = MakeSystemClock();
  RecordingLogSink log;
  BbsData bbs{HostFileSystem()};
  std::unique_ptr<SharedFiles> files;
  std::unique_ptr<StandardBaseFactory> factory;
  std::unique_ptr<CurrentArea> area;
  explicit Bases(const BuiltFixture& built) {
    LoadFixtureBbs(built, bbs, log, *clock);
    files = std::make_unique<SharedFiles>(HostFileSystem(), built.drives, *clock);
    factory = std::make_unique<StandardBaseFactory>(*files);
    area = std::make_unique<CurrentArea>(bbs, *factory, BbsDiagnostics{log, false, nullptr});
  }
  // Area numbers follow the order of the areas in kStyles, starting at 1.
  std::vector<StoredMessage> Messages(int n) { return ReadStoredMessages(*area, bbs, n); }
  // The message of subject `s` in area `n` (a failure when there is not exactly one).
  StoredMessage Only(int n, const std::string& s) {
    // With no match the caller gets a default message, and with several the last one. EXPECT does
    // not stop the test, so later checks still run on that result. Because each packet is uploaded
    // twice, the count of one also shows that the second upload added no duplicate.
    StoredMessage found;
    int count = 0;
    for (const StoredMessage& m : Messages(n))
      if (m.subject == s) found = m, ++count;
    EXPECT_EQ(count, 1) << "area " << n << " subject " << s;
    return found;
  }
};

// Turns literals into the vector type that the message line functions are compared with.
std::vector<std::string> Lines(std::initializer_list<const char*> l) {
  return {l.begin(), l.end()};
}

class ReplyUploadTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without these programs
    // reports a skip and not a failure.
    if (!HaveProgram("sz") || !HaveProgram("rz") || !HaveProgram("7z") || !HaveProgram("unzip"))
      GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  }
  DoorSetup Setup(bool qwk) const {
    DoorSetup setup;
    // The two forms differ only in this leading line, so both must give the same results in the
    // tests below.
    setup.bbs = std::string(GetParam()) == "toml" ? std::string("form toml\n") + kStyles : kStyles;
    setup.qwk = qwk;
    // All eight areas are tagged for the caller; the BlueWave test relies on this when it expects
    // eight areas in the .inf file.
    setup.tagged = {1, 2, 3, 4, 5, 6, 7, 8};
    setup.extra_ini = "Telnet=no\n";  // the caller's line is a plain socket pair in both forms
    return setup;
  }
  // Uploads `archive` (in the caller's directory) and comes back to the menu; the caller's
  // screen of the upload.
  static std::string Upload(E2eDoor& door, const std::string& archive) {
    // Remembering the length of the output so far limits the result to this upload. Otherwise text
    // from the first upload could satisfy a check meant for the second.
    const std::size_t from = door.caller().output().size();
    EXPECT_TRUE(StartUpload(door, 0)) << Printable(door.caller().output());
    // sz runs inside the caller's directory, so `archive` is a bare file name.
    EXPECT_EQ(door.RunOnLine({"sz", "-b", archive}, door.Path("caller")), 0);
    EXPECT_TRUE(BackToMenu(door)) << Printable(door.caller().output());
    return door.caller().output().substr(from);
  }
  static std::string EchoTossAsTheTosserReadsIt(const E2eDoor& door) {
    // The lookup is exact in case. A log written under another spelling gives the placeholder text
    // below, which cannot equal an expected list of tags.
    const std::string named = JoinPath(door.bbs().system_dir_host, "EchoToss.Log");
    if (!ExactFileExists(HostFileSystem(), named)) return "(no file named EchoToss.Log)";
    auto b = ReadWholeFile(named);
    return b.ok() ? std::string(b->begin(), b->end()) : std::string();
  }
};

TEST_P(ReplyUploadTest, QwkRepliesArePostedAsTheBbsPostsThem) {
  E2eDoor door(Setup(true));
  ASSERT_TRUE(door.ok()) << door.error();
  // The position in this list matters, because the door's messages count replies from 1: "reply 7"
  // is the netmail without an address. The trailing 1 in the first and fourth entries is the
  // number of the message answered, and the flag before it marks a private reply.
  const std::vector<QwkReply> replies = {
      {1, "Sam Sysop", "To real names", "A local reply.\nSecond line.", false, 1},
      {2, "Sam Sysop", "To aliases", "Aliases here.", true},
      {3, "All", "To neither", "No style at all."},
      {4, "All", "Echo reply", "To the echo.\n\n--- MultiMail/Linux v0.52", false, 1},
      {5, "All", "Echo plain", "The door's address."},
      {6, "Bob Remote", "Netmail", "To: 2:250/100.3\n\nHello over there."},
      {6, "Bob Remote", "Netmail nowhere", "No address line."},
  };
  ASSERT_TRUE(MakeQwkReplyArchive(door.Path("caller"), "MUFFIN", replies));
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  // One refused reply must not hold back the other six, which are looked up in the bases further
  // down.
  const std::string first = Upload(door, "MUFFIN.REP");
  EXPECT_NE(first.find("Not posted: reply 7 to NETMAIL (a netmail reply needs a destination address)"),
            std::string::npos)
      << Printable(first);
  // The same archive again: replies posted the first time must now be recognised and left out.
  const std::string second = Upload(door, "MUFFIN.REP");
  for (const char* already : {"Already posted: reply 1 to LOCAL_REAL", "Already posted: reply 4 to ECHO_REAL",
                              "Already posted: reply 6 to NETMAIL"})
    EXPECT_NE(second.find(already), std::string::npos) << already << "\n" << Printable(second);
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);

  // The bases are opened only after the door has exited, so the test reads its finished files.
  Bases b(door.bbs());
  const StoredMessage real = b.Only(1, "To real names");
  EXPECT_EQ(real.from, "Jim Caller");
  EXPECT_EQ(real.reply_to, 1u);
  EXPECT_EQ(real.Lines(), Lines({"A local reply.", "Second line.", ""})) << "no block padding";
  const StoredMessage alias = b.Only(2, "To aliases");
  EXPECT_EQ(alias.from, "Jim");
  EXPECT_TRUE(alias.is_private);
  EXPECT_EQ(b.Only(3, "To neither").from, "Jim Caller");

  const StoredMessage echo = b.Only(4, "Echo reply");
  EXPECT_EQ(echo.from, "Jim Caller");
  EXPECT_EQ(echo.orig, (NetAddress{1, 234, 56, 7}));
  EXPECT_EQ(echo.reply_to, 1u);
  // rfind with position 0 tests for a prefix. The space at the end makes the address match whole,
  // so 1:234/56.70 would not pass for 1:234/56.7.
  EXPECT_EQ(echo.Kludge("MSGID").rfind("1:234/56.7 ", 0), 0u) << echo.control;
  EXPECT_EQ(echo.Kludge("PID"), "Plim 2.00");
  // The reply answers message 1, which is element 0 of the list, so its REPLY must repeat that
  // message's MSGID.
  EXPECT_EQ(echo.Kludge("REPLY"), b.Messages(4).at(0).Kludge("MSGID"));
  EXPECT_NE(echo.control.find("\x01MSGID: "), std::string::npos)
      << "Squish keeps kludges in the control information";
  // The text already ends in a tear line, which is kept with only the origin added. The "Echo
  // plain" reply below has none and gets the door's own.
  EXPECT_EQ(echo.TextLines(), Lines({"To the echo.", "", "--- MultiMail/Linux v0.52",
                                     " * Origin: Muffin's own echo (1:234/56.7)"}));

  const StoredMessage plain = b.Only(5, "Echo plain");
  EXPECT_EQ(plain.from, "Jim");
  // Here the kludge is the first line of the message itself, while TextLines in the next check
  // leaves it out.
  EXPECT_EQ(plain.Lines().at(0).rfind("\x01MSGID: 1:234/56 ", 0), 0u) << "the door's own address for 0:0/0";
  EXPECT_EQ(plain.TextLines(),
            Lines({"The door's address.", "--- Plim 2.00", " * Origin: Muffin Test BBS (1:234/56)"}));

  const StoredMessage net = b.Only(6, "Netmail");
  // The address comes from the "To:" line that opens the reply, and that line is then gone from
  // the posted text. INTL holds zone, net and node only, so point 3 travels separately in TOPT.
  EXPECT_EQ(net.dest, (NetAddress{2, 250, 100, 3}));
  EXPECT_EQ(net.orig.net, 234);
  EXPECT_EQ(net.Kludge("INTL"), "2:250/100 1:234/56");
  EXPECT_EQ(net.Kludge("TOPT"), "3");
  EXPECT_EQ(net.TextLines(), Lines({"Hello over there.", ""}));
  // The area starts without messages, so after two uploads only the one addressed netmail may be
  // there.
  EXPECT_EQ(b.Messages(6).size(), 1u) << "the netmail without an address is not posted";

  // Two uploads still give a single line per echo area, in posting order. The local areas and the
  // netmail area are absent.
  EXPECT_EQ(EchoTossAsTheTosserReadsIt(door), "ECHO_REAL\nECHO_PLAIN\n");
  // Reply 7 is refused in both uploads, so both archives are kept.
  EXPECT_EQ(FileNames(JoinPath(door.start_dir(), "work/node1/bad")).size(), 2u)
      << "each upload kept: a reply was refused";
  EXPECT_TRUE(door.CheckBases().ok()) << door.CheckBases().ToString();
}

// The tags of the BlueWave packet the door sent, by area number.
std::map<int, std::string> InfTags(const std::string& inf_path) {
  // An unreadable file gives an empty map, which the caller's check for eight tags turns into a
  // failure.
  std::map<int, std::string> tags;
  auto inf = ReadWholeFile(inf_path);
  if (!inf.ok()) return tags;
  for (std::size_t at = kBlueWaveInfHeaderSize; at + kBlueWaveInfAreaSize <= inf->size();
       at += kBlueWaveInfAreaSize) {
    const std::string number(reinterpret_cast<const char*>(inf->data() + at), 6);
    // The tag follows the six-character area number and is read up to its first NUL.
    tags[std::atoi(number.c_str())] = std::string(reinterpret_cast<const char*>(inf->data() + at + 6));
  }
  return tags;
}

TEST_P(ReplyUploadTest, BlueWaveRepliesFindTheTagsThePacketShowed) {
  // The download has to come first, because the replies are addressed with the tags found in that
  // packet and not with the configured ones.
  E2eDoor door(Setup(false));
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  ASSERT_TRUE(AnswerUpToTransfer(door, 0)) << Printable(door.caller().output());
  const std::string received = door.Path("received");
  ASSERT_TRUE(MakeDirectories(received).ok());
  EXPECT_EQ(door.RunOnLine({"rz", "-b", "-y"}, received), 0);
  ASSERT_TRUE(BackToMenu(door)) << Printable(door.caller().output());
  const auto got = FileNames(received);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(UnpackZip(JoinPath(received, got[0]), door.Path("packet")));
  // The name may be stored in another case inside the packet, so it is resolved before the file is
  // read.
  std::map<int, std::string> tags = InfTags(ResolveCase(JoinPath(door.Path("packet"), "muffin.inf")));
  ASSERT_EQ(tags.size(), 8u);
  // Both tags begin with the same 20 characters, "A_VERY_LONG_ECHO_ARE", so plain cutting to 20
  // would make them equal and replies could not be told apart.
  EXPECT_NE(tags[7], tags[8]) << "the 25-character tags are shown apart";
  EXPECT_LE(tags[7].size(), 20u);

  // The reply packet, as a reader writes it against those tags.
  const std::string out = door.Path("outgoing");
  ASSERT_TRUE(MakeDirectories(out).ok());
  BlueWaveUplHeader header;
  header.tear_line = "TestReader 1.0";
  std::vector<BlueWaveUplRecord> records;
  // Writes one reply's text file and queues its record. The file is named by the number of records
  // so far, so the first is 0.MSG. An ASSERT here leaves only the lambda: a failed write is
  // reported, but the test goes on without that record. A destination with a nonzero net makes the
  // reply a private netmail.
  auto add = [&](int area, const std::string& subject, const std::string& text, std::uint32_t reply_to = 0,
                 NetAddress dest = {}) {
    BlueWaveUplRecord r;
    r.to = "All";
    r.subject = subject;
    r.area_tag = tags[area];
    r.text_file = std::to_string(records.size()) + ".MSG";
    r.date = 1766435000;
    r.reply_to = reply_to;
    if (dest.net != 0) {
      r.msg_attributes = kBwUplNetmail | kBwUplPrivate;
      r.dest_zone = dest.zone;
      r.dest_net = dest.net;
      r.dest_node = dest.node;
    }
    ASSERT_TRUE(WriteWholeFile(JoinPath(out, r.text_file), Bytes(text.begin(), text.end())).ok());
    records.push_back(r);
  };
  add(1, "BW real", "Real name here.\r\n", 2);
  add(2, "BW alias", "Alias here.\r\n");
  add(4, "BW echo", "Echo text.\r\n", 1);
  // This is the fourth reply added, which the second upload must report as "reply 4" under the
  // shortened tag.
  add(7, "BW long one", "To the first long tag.\r\n");
  add(8, "BW long two", "To the second long tag.\r\n");
  add(6, "BW netmail", "Netmail text.\r\n", 0, NetAddress{3, 33, 3, 0});
  ASSERT_TRUE(WriteWholeFile(JoinPath(out, "MUFFIN.UPL"), BlueWaveUplBytes(header, records)).ok());
  // Changing into the directory first stores the files by bare name, without the path of the
  // temporary directory.
  const std::string zip =
      "cd '" + out + "' && 7z a -tzip '" + door.Path("caller") + "/MUFFIN.NEW' . >/dev/null 2>&1";
  ASSERT_EQ(std::system(zip.c_str()), 0);

  const std::string first = Upload(door, "MUFFIN.NEW");
  // No reply is refused here, which is also why the folder for kept uploads must be empty at the
  // end.
  EXPECT_EQ(first.find("Not posted"), std::string::npos) << Printable(first);
  const std::string second = Upload(door, "MUFFIN.NEW");
  EXPECT_NE(second.find("Already posted: reply 4 to " + tags[7]), std::string::npos) << Printable(second);
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);

  Bases b(door.bbs());
  const StoredMessage real = b.Only(1, "BW real");
  EXPECT_EQ(real.from, "Jim Caller");
  EXPECT_EQ(real.reply_to, 2u);
  // The tear line is the one given in the .UPL header, not the door's own.
  EXPECT_EQ(real.TextLines(), Lines({"Real name here.", "--- TestReader 1.0", ""}));
  EXPECT_EQ(b.Only(2, "BW alias").from, "Jim");
  const StoredMessage echo = b.Only(4, "BW echo");
  EXPECT_EQ(echo.Kludge("MSGID").rfind("1:234/56.7 ", 0), 0u);
  EXPECT_EQ(echo.Kludge("REPLY"), b.Messages(4).at(0).Kludge("MSGID"));
  EXPECT_EQ(echo.TextLines(),
            Lines({"Echo text.", "--- TestReader 1.0", " * Origin: Muffin's own echo (1:234/56.7)"}));
  EXPECT_EQ(b.Only(7, "BW long one").from, "Jim Caller");
  EXPECT_EQ(b.Only(8, "BW long two").from, "Jim Caller");
  const StoredMessage net = b.Only(6, "BW netmail");
  EXPECT_EQ(net.dest, (NetAddress{3, 33, 3, 0}));
  EXPECT_EQ(net.from, "Jim");
  EXPECT_EQ(net.Kludge("INTL"), "3:33/3 1:234/56");

  // The log shows the full 25-character tags, although the replies used the shortened ones from
  // the packet.
  EXPECT_EQ(EchoTossAsTheTosserReadsIt(door),
            "ECHO_REAL\nA_VERY_LONG_ECHO_AREA_ONE\nA_VERY_LONG_ECHO_AREA_TWO\n");
  EXPECT_TRUE(FileNames(JoinPath(door.start_dir(), "work/node1/bad")).empty())
      << "nothing was lost: nothing kept";
  EXPECT_TRUE(door.CheckBases().ok()) << door.CheckBases().ToString();
}

// Runs each test once per host form; Setup compares the value with "toml" and treats the other as
// the default form.
INSTANTIATE_TEST_SUITE_P(Forms, ReplyUploadTest, ::testing::Values("prm", "toml"));

}  // namespace
}  // namespace plim::test
