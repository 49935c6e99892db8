// End to end: what a caller's packet holds, with the real door, 7-Zip, unzip and rz, on
// both host forms. Bulletins named every way (relative, absolute, a path whose old 20-
// character cut names a directory) arrive under their plain names and nothing of the start
// directory comes with them; bad bulletin keys are logged and the mail still arrives; a
// missing archiver is told and the session goes on; private mail goes only to its sender,
// its addressee and the sysop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "e2e/e2e_flow.h"
#include "e2e/e2e_packets.h"
#include "e2e/e2e_rig.h"
#include "e2e/e2e_text.h"
#include "platform/byte_codec.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

bool Tools() {
  return HaveProgram("rz") && HaveProgram("7z") && HaveProgram("unzip");
}

void AppendIni(const E2eDoor& door, const std::string& lines) {
  ASSERT_TRUE(AppendToFile(JoinPath(door.start_dir(), "plim.ini"), lines).ok());
}

// Runs D with Zmodem and the caller's rz, quits, and unpacks the one archive that arrived
// into <tmp>/unpacked (stored paths kept, so a path in the archive would show). Under the
// TOML host the door's standard input/output is a telnet stream: rz sits behind a telnet
// client there, as the caller's does.
std::string DownloadAndUnpack(E2eDoor& door, bool telnet) {
  if (!door.Start() || !door.ReachMainMenu()) {
    ADD_FAILURE() << Printable(door.caller().output());
    return "";
  }
  if (!AnswerUpToTransfer(door, 0)) {
    ADD_FAILURE() << Printable(door.caller().output());
    return "";
  }
  const std::vector<std::string> rz = {"rz", "-b", "-y"};
  EXPECT_EQ(telnet ? door.RunOnTelnetLine(rz, door.Path("caller")) : door.RunOnLine(rz, door.Path("caller")),
            0);
  EXPECT_TRUE(BackToMenu(door)) << Printable(door.caller().output());
  door.caller().Send("Q");
  EXPECT_EQ(door.caller().Wait(), 0);
  const std::vector<std::string> got = FileNames(door.Path("caller"));
  if (got.size() != 1u) {
    ADD_FAILURE() << "archives received: " << got.size();
    return "";
  }
  const std::string unpacked = door.Path("unpacked");
  EXPECT_TRUE(UnpackZip(JoinPath(door.Path("caller"), got[0]), unpacked));
  return unpacked;
}

std::vector<std::string> PacketFiles(bool qwk) {
  if (qwk)  // QWKE, the callers' default
    return {"001.ndx", "002.ndx",      "003.ndx",      "control.dat",
            "door.id", "messages.dat", "personal.ndx", "toreader.ext"};
  return {"muffin.dat", "muffin.fti", "muffin.inf", "muffin.mix"};
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

struct FormCase {
  const char* name;
  bool qwk;
  bool toml;
};

class PacketContentsTest : public ::testing::TestWithParam<FormCase> {};

// kE2eBbs in the case's form, with a caller who wants all four bulletins.
DoorSetup BulletinCaller(const FormCase& c) {
  DoorSetup setup;
  setup.qwk = c.qwk;
  setup.bulletins = true;
  if (c.toml) setup.bbs = TomlForm(kE2eBbs);
  return setup;
}

INSTANTIATE_TEST_SUITE_P(Forms, PacketContentsTest,
                         ::testing::Values(FormCase{"QwkPrm", true, false},
                                           FormCase{"BlueWavePrm", false, false},
                                           FormCase{"QwkToml", true, true},
                                           FormCase{"BlueWaveToml", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The caller wants every bulletin: a relative name, an absolute one elsewhere, a relative
// path whose first 20 characters name a directory, and an absolute one in the start
// directory. The archive holds exactly the packet's files and the four bulletins.
TEST_P(PacketContentsTest, BulletinsArriveByTheirPlainNamesAndNothingElse) {
  if (!Tools()) GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  E2eDoor door(BulletinCaller(GetParam()));
  ASSERT_TRUE(door.ok()) << door.error();
  const std::string start = door.start_dir();
  ASSERT_TRUE(WriteWholeFile(JoinPath(start, "welcome.txt"), Bytes{'W', '\r', '\n'}).ok());
  ASSERT_TRUE(MakeDirectories(door.Path("elsewhere")).ok());
  ASSERT_TRUE(WriteWholeFile(door.Path("elsewhere/latest.txt"), Bytes{'L'}).ok());
  const std::string cut_is_a_directory = "bulletins/logoffs/ab/goodbye.txt";
  ASSERT_TRUE(IsDirectory(JoinPath(start, "bulletins/logoffs/ab")) ||
              MakeDirectories(JoinPath(start, "bulletins/logoffs/ab")).ok());
  ASSERT_TRUE(WriteWholeFile(JoinPath(start, cut_is_a_directory), Bytes{'G'}).ok());
  ASSERT_TRUE(WriteWholeFile(JoinPath(start, "newfiles.txt"), Bytes{'N'}).ok());
  AppendIni(door, "Welcome=welcome.txt\nLatest=" + door.Path("elsewhere/latest.txt") +
                      "\nLogoff=" + cut_is_a_directory + "\nFiles=" + JoinPath(start, "newfiles.txt") + "\n");

  const std::string unpacked = DownloadAndUnpack(door, GetParam().toml);
  ASSERT_FALSE(unpacked.empty());
  std::vector<std::string> want = PacketFiles(GetParam().qwk);
  for (const char* b : {"welcome.txt", "latest.txt", "goodbye.txt", "newfiles.txt"}) want.push_back(b);
  EXPECT_EQ(LowerEntries(unpacked), Sorted(want));
  for (const auto& [name, byte] : {std::pair{"goodbye.txt", 'G'}, std::pair{"latest.txt", 'L'}}) {
    auto bytes = ReadWholeFile(JoinPath(unpacked, name));
    EXPECT_TRUE(bytes.ok() && *bytes == Bytes{static_cast<std::uint8_t>(byte)}) << name;
  }
  if (GetParam().qwk) {
    const auto control = ReadWholeFile(JoinPath(unpacked, "control.dat"));
    ASSERT_TRUE(control.ok());
    const std::string text(control->begin(), control->end());
    EXPECT_NE(text.find("welcome.txt\r\nlatest.txt\r\ngoodbye.txt\r\n0\r\n"), std::string::npos) << text;
    EXPECT_TRUE(CheckQwkPacket(unpacked).problems.empty()) << CheckQwkPacket(unpacked).problems;
  } else {
    const auto inf = ReadWholeFile(ResolveCase(JoinPath(unpacked, "muffin.inf")));
    ASSERT_TRUE(inf.ok());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(inf->data() + 1)), "welcome.txt");
    EXPECT_TRUE(CheckBlueWavePacket(unpacked, "MUFFIN").problems.empty());
  }
  EXPECT_EQ(door.Log().find("left out"), std::string::npos) << door.Log();
}

// Bulletin keys naming a directory, a FIFO, a missing file and the door's own plim.ini:
// each is logged, none is packed (the FIFO is not waited for), and the mail arrives.
TEST_P(PacketContentsTest, BadBulletinKeysAreLoggedAndTheMailStillArrives) {
  if (!Tools()) GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  E2eDoor door(BulletinCaller(GetParam()));
  ASSERT_TRUE(door.ok()) << door.error();
  ASSERT_EQ(::mkfifo(JoinPath(door.start_dir(), "fifo.txt").c_str(), 0600), 0);
  AppendIni(door, "Welcome=" + door.start_dir() + "/\nLatest=fifo.txt\nLogoff=missing.txt\nFiles=plim.ini\n");

  const std::string unpacked = DownloadAndUnpack(door, GetParam().toml);
  ASSERT_FALSE(unpacked.empty());
  EXPECT_EQ(LowerEntries(unpacked), Sorted(PacketFiles(GetParam().qwk)));
  const std::string log = door.Log();
  for (const char* line : {"Bulletin Welcome left out of the packet (not a regular file)",
                           "Bulletin Latest left out of the packet (not a regular file)",
                           "Bulletin Logoff left out of the packet (missing)",
                           "Bulletin Files left out of the packet (one of the door's own files)"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  EXPECT_NE(log.find("Result of transfer:OK"), std::string::npos);
}

// The caller's archiver is not installed: he is told when he downloads, the log names the
// program, the archiver screen offers only what is installed, and with ZIP picked the
// download works in the same session.
TEST(MissingArchiver, IsToldAndTheSessionGoesOn) {
  if (!Tools()) GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  DoorSetup setup;
  setup.archiver = 4;
  E2eDoor door(setup);
  ASSERT_TRUE(door.ok()) << door.error();
  auto ini = ReadWholeFile(JoinPath(door.start_dir(), "plim.ini"));
  ASSERT_TRUE(ini.ok());
  std::string text(ini->begin(), ini->end());
  text.replace(text.find("arjcompress=arj"), 15, "arjcompress=no-such-arj");
  ASSERT_TRUE(WriteWholeFile(JoinPath(door.start_dir(), "plim.ini"), Bytes(text.begin(), text.end())).ok());

  ASSERT_TRUE(door.Start());
  ASSERT_TRUE(door.ReachMainMenu()) << Printable(door.caller().output());
  ScriptedCaller& c = door.caller();
  c.Send("D");
  ASSERT_TRUE(c.Expect("Your archiver (ARJ) is not available on this system.", std::chrono::seconds(15)))
      << Printable(c.output());
  ASSERT_TRUE(c.Expect("Press Any Key To Continue"));
  c.Send(" ");
  ASSERT_TRUE(c.Expect("Command: ")) << Printable(c.output());
  c.Send("CP");
  ASSERT_TRUE(c.Expect("Pick Your Default Archiver.", std::chrono::seconds(15))) << Printable(c.output());
  c.Drain(std::chrono::milliseconds(300));
  const std::string screen = StripAnsi(c.Unread());
  EXPECT_NE(screen.find("ip"), std::string::npos) << Printable(screen);
  EXPECT_EQ(screen.find("rj"), std::string::npos) << Printable(screen);
  c.Send("AZ");  // A is not offered: ignored
  ASSERT_TRUE(c.Expect("Configure Command: ")) << Printable(c.output());
  c.Send("Q");
  ASSERT_TRUE(c.Expect("Command: ")) << Printable(c.output());
  ASSERT_TRUE(AnswerUpToTransfer(door, 0)) << Printable(c.output());
  EXPECT_EQ(door.RunOnLine({"rz", "-b", "-y"}, door.Path("caller")), 0);
  ASSERT_TRUE(BackToMenu(door)) << Printable(c.output());
  c.Send("Q");
  EXPECT_EQ(c.Wait(), 0);
  EXPECT_EQ(FileNames(door.Path("caller")).size(), 1u);
  const std::string log = door.Log();
  EXPECT_NE(log.find("Archiver ARJ not found on PATH: no-such-arj (arjcompress)"), std::string::npos) << log;
  EXPECT_NE(log.find("Result of transfer:OK"), std::string::npos);
}

// Private mail between two callers and to a third party: each packet holds exactly what the
// BBS shows that caller (names and aliases in any case), the sysop's holds all. The node
// file names no BBS: the packet carries the BBS's own name. Jim's settings record keeps
// an old alias: the BBS's alias counts.
const char kMailBbs[] = R"(layout dos
sysop Sam Sysop
system Muffin Test BBS
packet MUFFIN
class Normal 10
class Sysop 100
area Mail
  access Normal
  desc Mail between callers
  attr public private
  address 1:234/56
  message public Bob Other|All|Hello all|Everyone reads this.
  message private Jim Caller|Ann Reader|Jim to Ann|Private.
  message private Ann Reader|jim|Ann to Jim|Private.
  message private Bob Other|Carl Third|Bob to Carl|Private.
  message private Bob Other|ANNIE|Bob to Annie|Private.
area Netmail
  access Normal
  type msg
  attr private net
  address 1:234/56
  message net Bob Other|Jim Caller|Net to Jim|For Jim.|1:234/56
  message net Bob Other|Carl Third|Net to Carl|Not for Jim.|1:234/57
)";

struct Caller {
  const char* name;
  const char* alias;
  int level;
  std::set<std::string> subjects;
  int personal_qwk, personal_bluewave;
};

TEST_P(PacketContentsTest, PrivateMailGoesOnlyToItsSenderAndAddressee) {
  if (!Tools()) GTEST_SKIP() << "lrzsz, 7z or unzip missing";
  const std::set<std::string> all = {"Hello all",    "Jim to Ann", "Ann to Jim", "Bob to Carl",
                                     "Bob to Annie", "Net to Jim", "Net to Carl"};
  const Caller callers[] = {
      {"Jim Caller", "Jim", 10, {"Hello all", "Jim to Ann", "Ann to Jim", "Net to Jim"}, 2, 2},
      {"Ann Reader", "Annie", 10, {"Hello all", "Jim to Ann", "Ann to Jim", "Bob to Annie"}, 2, 2},
      {"Sam Sysop", "", 100, all, 0, 7},
  };
  for (const Caller& who : callers) {
    SCOPED_TRACE(who.name);
    DoorSetup setup;
    setup.qwk = GetParam().qwk;
    setup.tagged = {1, 2};
    setup.caller_name = who.name;
    setup.caller_alias = std::string(who.name) == "Jim Caller" ? "Old Alias" : "";
    setup.node_bbs_name = "The_BBS";
    const std::string bbs = std::string(kMailBbs) + "lastuser 1\n  name " + who.name +
                            (who.alias[0] ? std::string("\n  alias ") + who.alias : std::string()) +
                            "\n  level " + std::to_string(who.level) + "\n  minutes 60\n";
    setup.bbs = GetParam().toml ? TomlForm(bbs) : bbs;
    E2eDoor door(setup);
    ASSERT_TRUE(door.ok()) << door.error();
    const std::string unpacked = DownloadAndUnpack(door, GetParam().toml);
    ASSERT_FALSE(unpacked.empty());
    std::set<std::string> got;
    const std::vector<PacketMessage> messages =
        GetParam().qwk ? QwkMessages(unpacked) : BlueWaveMessages(unpacked, "MUFFIN");
    for (const PacketMessage& m : messages) got.insert(m.subject);
    EXPECT_EQ(got, who.subjects);
    EXPECT_EQ(messages.size(), who.subjects.size());
    if (GetParam().qwk) {
      EXPECT_EQ(QwkPersonalCount(unpacked), who.personal_qwk);
      const auto control = ReadWholeFile(JoinPath(unpacked, "control.dat"));
      ASSERT_TRUE(control.ok());
      EXPECT_EQ(std::string(control->begin(), control->end()).rfind("Muffin Test BBS\r\n", 0), 0u);
    } else {
      EXPECT_EQ(BlueWavePersonalCount(unpacked, "MUFFIN"), who.personal_bluewave);
      const auto inf = ReadWholeFile(ResolveCase(JoinPath(unpacked, "muffin.inf")));
      ASSERT_TRUE(inf.ok());
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(inf->data() + 235)), "Muffin Test BBS");
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(inf->data() + 119)), who.alias[0] ? who.alias : "");
    }
  }
}

}  // namespace
}  // namespace plim::test
