// The writers on the real message bases: what the bases hand out (time with seconds in
// Squish, kludge lines in *.MSG texts, the end of the text) gives the packet bytes expected.
#include <gtest/gtest.h>

#include "common/log_sink.h"
#include "common/shared_file.h"
#include "msgbase/fido_msg_base.h"
#include "msgbase/squish_base.h"
#include "packet_fixture.h"
#include "packets/bluewave_writer.h"
#include "packets/qwk_writer.h"
#include "platform/clock.h"
#include "platform/host_files.h"

namespace plim::test {
namespace {

// Runs the QWK and Blue Wave writers on a real Squish or *.MSG base in a temporary directory.
// Store writes messages through the base; Pack then offers them from the same open base to a
// writer, between Begin and BeginArea on one side and Finish on the other, and the tests read the
// packet files. The last test has no base and checks a failing Begin.
constexpr char kE3 = static_cast<char>(0xE3);

// The return type must stay void, as ASSERT_EQ needs it; a failed assertion leaves only this
// function, not the test that called it.
void Store(MessageBase& base, const std::string& to, const std::string& text, bool priv) {
  base.StartNewMsg();
  base.SetLocal(true);
  base.SetPrivate(priv);
  base.SetFrom("Sysop Sam");
  base.SetTo(to);
  base.SetSubj("Hello");
  base.SetDate("12-24-26");
  base.SetTime("21:30");
  base.WriteString(text);
  ASSERT_EQ(base.WriteMsg(), 0);
}

class RealBasePackingTest : public ::testing::Test {
 protected:
  template <typename Writer>
  void Pack(Writer& w, MessageBase& base, const PacketArea& area) {
    ASSERT_TRUE(w.Begin().ok());
    ASSERT_TRUE(w.BeginArea(area).ok());
    OfferAll(w, base);
    ASSERT_TRUE(w.Finish().ok());
  }
  TempDir dir_;
  FakeClock clock_;
  PathMap paths_;
  // Must stay below paths_ and clock_, which its initializer uses: members are built in the order
  // of their declaration.
  SharedFiles files_{HostFileSystem(), paths_, clock_};
  RecordingLogSink log_;
};

TEST_F(RealBasePackingTest, SquishMessagesIntoQwkAndBlueWave) {
  SquishBase base(files_);
  base.SetMsgPath(dir_.Sub("chat"));
  ASSERT_EQ(base.CreateMsgBase(0, 0), 0);
  ASSERT_EQ(base.OpenMsgBase(), 0);
  Store(base, "All", "First line\rSecond line\rSEEN-BY: 1/1 2\r", false);
  Store(base, "John Doe", "Hi\r\n", true);

  MakeDirectories(dir_.Sub("qwk")).ok();
  QwkPacketSettings q;
  q.work_directory = dir_.Sub("qwk");
  q.caller = FixtureCaller();
  QwkPacketWriter qwk(HostFileSystem(), q, log_);
  Pack(qwk, base, FixtureAreas()[0]);
  const Bytes dat = ReadBytes(dir_.Sub("qwk/messages.dat"));
  // One leading block, then a header block and a text block for each message: 1 + 2 * 2 = 5.
  ASSERT_EQ(dat.size(), 5 * 128u);
  EXPECT_EQ(Slice(dat, 128, 21), " 1      12-24-2621:30");
  // Text of 10 + 1 + 11 + 1 bytes, then padding: the SEEN-BY line is not packed.
  EXPECT_EQ(Slice(dat, 256, 24), std::string("First line") + kE3 + "Second line" + kE3 + " ");
  EXPECT_EQ(dat[3 * 128], '+');
  // The end of the text reads as one more, empty line.
  EXPECT_EQ(Slice(dat, 4 * 128, 5), std::string("Hi") + kE3 + kE3 + ' ');
  EXPECT_EQ(ReadBytes(dir_.Sub("qwk/personal.ndx")), (Bytes{0x00, 0x00, 0x00, 0x83, 0}));

  MakeDirectories(dir_.Sub("bw")).ok();
  BlueWavePacketSettings b;
  b.work_directory = dir_.Sub("bw");
  b.packet_name = "MUFFIN";
  b.caller = FixtureCaller();
  BlueWavePacketWriter bw(HostFileSystem(), b, log_);
  Pack(bw, base, FixtureAreas()[0]);
  // Here the SEEN-BY line stays, a space precedes each message, and the texts follow one another
  // without padding.
  EXPECT_EQ(ReadText(dir_.Sub("bw/MUFFIN.dat")), " First line\rSecond line\rSEEN-BY: 1/1 2\r Hi\r");
  const Bytes fti = ReadBytes(dir_.Sub("bw/MUFFIN.fti"));
  ASSERT_EQ(fti.size(), 2 * 186u);
  EXPECT_EQ(CField(fti, 144, 20), "12-24-26 21:30");
  EXPECT_EQ(LoadU16(&fti[186 + 178]), 0x0001 | 0x0100);
  const Bytes mix = ReadBytes(dir_.Sub("bw/MUFFIN.mix"));
  // Two messages in the area, one of them to the caller.
  EXPECT_EQ(LoadU16(&mix[6]), 2);
  EXPECT_EQ(LoadU16(&mix[8]), 1);
}

TEST_F(RealBasePackingTest, MsgAreaKludgeLinesTravelInQwkText) {
  // This base is opened without CreateMsgBase, so its directory is made first.
  MakeDirectories(dir_.Sub("msg")).ok();
  FidoMsgBase base(files_);
  base.SetMsgPath(dir_.Sub("msg"));
  ASSERT_EQ(base.OpenMsgBase(), 0);
  Store(base, "All", "\x01MSGID: 1:2/3 abcd\rBody\r", false);
  MakeDirectories(dir_.Sub("qwk")).ok();
  QwkPacketSettings q;
  q.work_directory = dir_.Sub("qwk");
  q.caller = FixtureCaller();
  QwkPacketWriter qwk(HostFileSystem(), q, log_);
  Pack(qwk, base, FixtureAreas()[0]);
  const Bytes dat = ReadBytes(dir_.Sub("qwk/messages.dat"));
  // The text block, bytes 256 to 383, must exist before it is sliced.
  ASSERT_GE(dat.size(), 3 * 128u);
  const std::string text = Slice(dat, 256, 128);
  EXPECT_NE(text.find(std::string("\x01MSGID: 1:2/3 abcd") + kE3), std::string::npos);
  EXPECT_NE(text.find(std::string("Body") + kE3), std::string::npos);
}

TEST_F(RealBasePackingTest, MissingWorkDirectoryFailsAndLeavesNothing) {
  QwkPacketSettings q;
  q.work_directory = dir_.Sub("gone");
  QwkPacketWriter qwk(HostFileSystem(), q, log_);
  EXPECT_FALSE(qwk.Begin().ok());
  qwk.Abort();
  BlueWavePacketSettings b;
  b.work_directory = dir_.Sub("gone");
  b.packet_name = "X";
  BlueWavePacketWriter bw(HostFileSystem(), b, log_);
  EXPECT_FALSE(bw.Begin().ok());
  bw.Abort();
  // kAny matches directories too, so a writer that created "gone" by itself would fail here.
  EXPECT_TRUE(FindFiles(dir_.path(), "*", EntryKind::kAny).empty());
}

}  // namespace
}  // namespace plim::test
