// A plain QWK packet (the caller's Extended QWK switch off) from real bases, against the
// packet files the door wrote for the same messages before it wrote QWKE packets, kept in
// tests/golden/plain_qwk/. The messages are the awkward ones: lines to wrap with and
// without blanks, soft returns and line feeds, CP437 bytes, kludge lines, SEEN-BY lines
// in and after the text, names and a subject longer than the header holds, an empty and
// a long text, netmail in a *.MSG area with its sender's address.
#include <gtest/gtest.h>

#include <map>

#include "common/log_sink.h"
#include "common/shared_file.h"
#include "golden/golden_image.h"
#include "msgbase/fido_msg_base.h"
#include "msgbase/squish_base.h"
#include "packets/qwk_writer.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim {
namespace {

using golden::SameBytes;

// The text goes to WriteString as it stands, so it carries its own line ends, kludge lines and
// CP437 bytes.
struct Letter {
  std::string from, to, subject, text;
  bool is_private = false;
};

// StartNewMsg comes first, since the setters fill the message it opens, and WriteMsg comes last to
// store it. Date and time are fixed because they end up in packet bytes that must repeat from run
// to run. A failed ASSERT_EQ leaves only this function; the caller goes on to its next letter.
void Store(MessageBase& base, const Letter& l, const NetAddress& orig = {}) {
  base.StartNewMsg();
  base.SetLocal(true);
  base.SetPrivate(l.is_private);
  base.SetFrom(l.from);
  base.SetTo(l.to);
  base.SetSubj(l.subject);
  base.SetDate("12-24-26");
  base.SetTime("21:30");
  base.SetOrig(orig);
  base.WriteString(l.text);
  ASSERT_EQ(base.WriteMsg(), 0);
}

// Words(40) is ten words of 6 characters and thirty of 7, blanks included: 270 characters without
// a line end, so a wrapper has blanks to break at.
std::string Words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "word" + std::to_string(i) + " ";
  return s;
}

std::vector<Letter> ChatLetters() {
  // Ten lines of 44 bytes and fifty of 45 make 2690 bytes, more than twenty-one of QWK's 128-byte
  // blocks.
  std::string long_text;
  for (int i = 0; i < 60; ++i)
    long_text += "Line " + std::to_string(i) + " of a text that fills several blocks.\r";
  // The 150 x's offer no blank to break at, unlike the words before them. Both long names have 35
  // characters and the subject 60, against 25 in a QWK header field.
  return {
      {"Sysop Sam", "All", "Wrapping",
       Words(40) + "\r" + std::string(150, 'x') +
           "\rsoft\x8Dreturn\r\nline feed\rCP437 \x82\x94\xC9\xCD\xBB\ttab\r"
           "This mentions SEEN-BY: in the middle\rno line end at the end"},
      {"Sysop Sam", "John Doe", "To the caller", "Hi\r\n", true},
      {"Maximilian Alexander Montgomery III", "Annelise Charlotte von Hohenzollern",
       "A sixty character subject about packets, readers and doors!!", "Long names.\r"},
      {"Sysop Sam", "All", "Empty", ""},
      {"Sysop Sam", "All", "Long", long_text + "SEEN-BY: 1/1\rAfter the seen-by line\r"},
  };
}

// The packet files, by name, of a QWK packet of the three areas.
std::map<std::string, Bytes> PlainPacket(const std::string& dir) {
  // Checks here are EXPECT, not ASSERT, because a fatal gtest assertion can't be used in a
  // function that returns a value. A failed step is reported and the rest still runs.
  FakeClock clock;
  PathMap paths;
  SharedFiles files(HostFileSystem(), paths, clock);
  RecordingLogSink log;
  SquishBase chat(files), echo(files);
  FidoMsgBase netmail(files);
  chat.SetMsgPath(JoinPath(dir, "chat"));
  echo.SetMsgPath(JoinPath(dir, "echo"));
  // The netmail path is itself the directory that holds the *.MSG files, so it must exist before
  // the area is opened; the two Squish bases are created by CreateMsgBase.
  EXPECT_TRUE(MakeDirectories(JoinPath(dir, "net")).ok());
  netmail.SetMsgPath(JoinPath(dir, "net"));
  for (SquishBase* b : {&chat, &echo}) {
    EXPECT_EQ(b->CreateMsgBase(0, 0), 0);
    EXPECT_EQ(b->OpenMsgBase(), 0);
  }
  EXPECT_EQ(netmail.OpenMsgBase(), 0);
  for (const Letter& l : ChatLetters()) Store(chat, l);
  Store(echo, {"Ann Echo", "All", "Echo",
               "\x01MSGID: 1:234/99 5f00abcd\rA message as the tosser stored it.\r\r--- FarTosser 1.0\r"
               " * Origin: Far away (1:234/99)\rSEEN-BY: 234/56 99\r\x01PATH: 234/99\r"});
  Store(netmail,
        {"Ned Netter", "John Doe", "Netmail", "\x01INTL 1:234/56 1:234/99\rHello John,\r\nfrom far.\r", true},
        NetAddress{1, 234, 99, 0});
  // Private and not addressed to the caller, John Doe. The loop below hands it to the writer like
  // any other message, so the outcome rests with the writer.
  Store(netmail, {"Ned Netter", "Bob Other", "Not for John", "Private.\r", true}, NetAddress{1, 234, 99, 0});

  // Areas and bases are paired by index further down, so this order must stay chat, echo, netmail.
  PacketArea areas[3];
  areas[0].number = 1;
  areas[0].name = "Chat";
  areas[0].allows_public = areas[0].allows_private = true;
  areas[1].number = 2;
  areas[1].name = "Echo";
  areas[1].tag = "MUFFIN";
  areas[1].allows_public = areas[1].is_echomail = true;
  areas[2].number = 3;
  areas[2].name = "Netmail";
  areas[2].allows_private = areas[2].is_netmail = true;
  for (PacketArea& a : areas) a.tagged = a.caller_has_access = true;

  const std::string work = JoinPath(dir, "work");
  EXPECT_TRUE(MakeDirectories(work).ok());
  QwkPacketSettings q;
  q.work_directory = work;
  q.bbs_name = "Muffin BBS";
  q.sysop_name = "Sam Sysop";
  q.packet_name = "MUFFIN";
  q.date_text = "12/24/26";
  q.time_text = "9:30pm";
  q.caller = PacketCaller{"John Doe", "Jd", false};
  // assign copies the areas, so every field has to be set before this point.
  q.bbs_areas.assign(std::begin(areas), std::end(areas));
  q.qwke = false;
  QwkPacketWriter writer(HostFileSystem(), q, log);
  EXPECT_TRUE(writer.Begin().ok());
  MessageBase* bases[3] = {&chat, &echo, &netmail};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(writer.BeginArea(areas[i]).ok());
    MessageBase& base = *bases[i];
    for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
      base.ReadHeader();
      EXPECT_TRUE(writer.AddMessage(base).ok());
    }
  }
  EXPECT_TRUE(writer.Finish().ok());
  std::map<std::string, Bytes> out;
  for (const DirEntry& e : FindFiles(work, "*")) {
    Result<Bytes> bytes = ReadWholeFile(JoinPath(work, e.name));
    // An unreadable file keeps its name with empty contents, so it still takes part in both
    // comparisons.
    out[e.name] = bytes.ok() ? *bytes : Bytes{};
  }
  return out;
}

TEST(PlainQwkPacketGolden, SameBytesAsBeforeQwke) {
  test::TempDir dir;
  const std::map<std::string, Bytes> packet = PlainPacket(dir.path());
  const std::string golden = std::string(PLIM_SOURCE_DIR) + "/tests/golden/plain_qwk";
  std::vector<std::string> expected_names;
  for (const DirEntry& e : FindFiles(golden, "*")) expected_names.push_back(e.name);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : packet) names.push_back(name);
  // The map already yields its names in order; only the directory listing needs sorting. Comparing
  // whole lists catches a missing file as well as an extra one.
  std::sort(expected_names.begin(), expected_names.end());
  EXPECT_EQ(names, expected_names);
  for (const auto& [name, bytes] : packet) {
    Result<Bytes> expected = ReadWholeFile(JoinPath(golden, name));
    // A name with no golden file has already failed the list comparison.
    if (!expected.ok()) continue;
    EXPECT_TRUE(SameBytes(bytes, *expected)) << name;
  }
}

}  // namespace
}  // namespace plim
