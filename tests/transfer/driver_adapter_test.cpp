/*
 * Tests the adapter between the door's driver command line and the lrzsz programs in three stages.
 * A command tail is split and parsed into a request, the request is planned into an sz or rz run
 * with its arguments and working directory, and a telnet codec escapes and decodes the byte
 * stream. The planning tests feed parsed tails to the planner, so a parser error shows up there
 * too. They use real files in a temporary directory because names are looked up on disk, but no
 * transfer program is started.
 */
#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "transfer/driver_adapter_args.h"
#include "transfer/driver_adapter_plan.h"
#include "transfer/telnet_codec.h"

namespace plim {
namespace {

Result<AdapterRequest> Parse(const std::string& tail) {
  return ParseAdapterArguments(SplitCommandTail(tail));
}

TEST(AdapterArgumentsTest, ReadsTheDoorsCommandLines) {
  auto send = Parse("/B19200 /C1 /H02F8 /I3 /D2 /Z /L=BATCH.LST /S /W=900 /T ");
  ASSERT_TRUE(send.ok()) << send.status().ToString();
  // The port base and interrupt switches are accepted in this line, but their values are not
  // checked here.
  EXPECT_EQ(send->baud, 19200u);
  EXPECT_EQ(send->com_port, 1u);
  EXPECT_EQ(send->protocol, 'Z');
  EXPECT_EQ(send->direction, AdapterDirection::kSendBatch);
  EXPECT_EQ(send->list_file, "BATCH.LST");
  EXPECT_EQ(send->seconds_left, 900);
  EXPECT_TRUE(send->telnet);

  auto one = Parse("/B2400 /C2 /D1 /K /F=BBS.QWK /S /P=/dev/ttyS1");
  ASSERT_TRUE(one.ok());
  // The switch letter and the protocol letter differ here: /K on the command line stands for
  // protocol '1' in the request.
  EXPECT_EQ(one->protocol, '1');
  EXPECT_EQ(one->direction, AdapterDirection::kSendOne);
  EXPECT_EQ(one->file, "BBS.QWK");
  EXPECT_EQ(one->serial_device, "/dev/ttyS1");

  auto receive = Parse("/B19200 /C1 /D2 /X /R=/SRV/UP\\ /N=BBS.REP /Q=5");
  ASSERT_TRUE(receive.ok());
  // /R alone makes the request a receive. The trailing backslash of its directory is kept as
  // given; the planner deals with it later.
  EXPECT_EQ(receive->direction, AdapterDirection::kReceive);
  EXPECT_EQ(receive->receive_dir, "/SRV/UP\\");
  EXPECT_EQ(receive->xmodem_name, "BBS.REP");
  EXPECT_EQ(receive->quiet_seconds, 5);
  // An absent /W leaves the value unset, so no time limit stays distinct from a limit of 0
  // seconds.
  EXPECT_FALSE(receive->seconds_left.has_value());
}

TEST(AdapterArgumentsTest, RefusesLinesItCannotCarryOut) {
  for (const char* tail : {
           "/B19200 /C1 /D2 /F=A /S",          // no protocol
           "/B19200 /C1 /D2 /Z /Y /F=A /S",    // two protocols
           "/B19200 /C1 /D2 /Z /F=A",          // a send without /S
           "/B19200 /C1 /D2 /Z /R=X\\ /S",     // a receive with /S
           "/B19200 /C1 /D2 /Z /F=A /L=B /S",  // two directions
           "/B19200 /C1 /D2 /Z",               // no direction
           "/Bfast /C1 /D2 /Z /F=A /S",        // not a number
           "/B19200 /C1 /D2 /Z /F=A /S /U",    // unknown switch
           "/B19200 /C1 /D2 /Z /F= /S",        // no file
           "/B19200 /C1 /D2 /Z loose /S",      // not a switch
       }) {
    EXPECT_FALSE(Parse(tail).ok()) << tail;
  }
}

class AdapterPlanTest : public ::testing::Test {
 protected:
  // A fatal assertion cannot be used in a function that returns a value, so a failed parse is
  // reported and an empty request is returned instead of dereferencing the error.
  AdapterRequest Request(const std::string& tail) {
    auto r = Parse(tail);
    EXPECT_TRUE(r.ok()) << tail << ": " << r.status().ToString();
    return r.ok() ? *r : AdapterRequest{};
  }
  test::TempDir dir_;
};

TEST_F(AdapterPlanTest, SendsPerProtocol) {
  // The file is lower case while the tails ask for BBS.QWK, so the planner must find it without
  // regard to case and pass on the name as it is on disk. The short tails also show that speed,
  // port and driver kind may be left out. /K differs from /X by the 1K block option, and /G is
  // planned as an ordinary YMODEM send.
  dir_.Write("bbs.qwk", "x");
  const std::string file = dir_.Sub("bbs.qwk");
  struct Case {
    const char* tail;
    std::vector<std::string> args;
  } cases[] = {
      {"/X /F=BBS.QWK /S", {"--xmodem", "-b", file}},
      {"/K /F=BBS.QWK /S", {"--xmodem", "-k", "-b", file}},
      {"/Y /F=BBS.QWK /S", {"--ymodem", "-b", file}},
      {"/G /F=BBS.QWK /S", {"--ymodem", "-b", file}},
      {"/Z /F=BBS.QWK /S", {"-b", file}},
  };
  for (const auto& c : cases) {
    auto run = PlanLrzszRun(HostFileSystem(), Request(c.tail), dir_.path());
    ASSERT_TRUE(run.ok()) << c.tail << ": " << run.status().ToString();
    EXPECT_EQ(run->program, "sz");
    EXPECT_EQ(run->args, c.args) << c.tail;
    EXPECT_FALSE(run->receive);
  }
}

TEST_F(AdapterPlanTest, BatchListNamesBecomeAbsolutePaths) {
  dir_.Write("a.qwk", "a");
  dir_.Write("sub/-b.qwk", "b");
  // The list has DOS line ends, an empty line, surrounding blanks and a backslash path. The third
  // entry is trimmed, its separator turned round and its case matched, giving sub/-b.qwk. Being
  // absolute, the result starts with a slash, so sz cannot take a name such as "-b.qwk" for an
  // option.
  dir_.Write("BATCH.LST", "A.QWK\r\n\r\n  sub\\-B.QWK \r\n");
  auto run = PlanLrzszRun(HostFileSystem(), Request("/Z /L=BATCH.LST /S"), dir_.path());
  ASSERT_TRUE(run.ok()) << run.status().ToString();
  EXPECT_EQ(run->args, (std::vector<std::string>{"-b", dir_.Sub("a.qwk"), dir_.Sub("sub/-b.qwk")}));
}

TEST_F(AdapterPlanTest, SendFailures) {
  dir_.Write("a.qwk", "a");
  dir_.Write("b.qwk", "b");
  // Two existing files fail because XMODEM carries a single file. The list with one missing name
  // fails as a whole: a.qwk exists, yet no shortened batch is planned.
  dir_.Write("TWO.LST", "a.qwk\r\nb.qwk\r\n");
  dir_.Write("EMPTY.LST", "\r\n");
  dir_.Write("GONE.LST", "a.qwk\r\nnope.qwk\r\n");
  for (const char* tail : {"/X /L=TWO.LST /S", "/Z /L=EMPTY.LST /S", "/Z /L=GONE.LST /S",
                           "/Z /L=NOLIST.LST /S", "/Z /F=NOPE.QWK /S"}) {
    EXPECT_FALSE(PlanLrzszRun(HostFileSystem(), Request(tail), dir_.path()).ok()) << tail;
  }
}

TEST_F(AdapterPlanTest, ReceivesPerProtocolInTheGivenDirectory) {
  ASSERT_TRUE(MakeDirectories(dir_.Sub("Up")).ok());
  struct Case {
    std::string tail;
    std::vector<std::string> args;
  } cases[] = {
      {"/Z /R=" + dir_.Sub("UP") + "\\", {"-b", "-R"}},
      {"/Y /R=" + dir_.Sub("up") + "/", {"--ymodem", "-b", "-u", "-R"}},
      {"/G /R=" + dir_.Sub("Up"), {"--ymodem", "-b", "-u", "-R"}},
      {"/X /R=" + dir_.Sub("UP") + "\\ /N=BBS.REP", {"--xmodem", "-c", "-b", "BBS.REP"}},
      {"/K /R=" + dir_.Sub("UP") + "\\ /N=BBS.REP", {"--xmodem", "-c", "-b", "BBS.REP"}},
  };
  for (const auto& c : cases) {
    auto run = PlanLrzszRun(HostFileSystem(), Request(c.tail), dir_.path());
    ASSERT_TRUE(run.ok()) << c.tail << ": " << run.status().ToString();
    EXPECT_EQ(run->program, "rz");
    EXPECT_EQ(run->args, c.args) << c.tail;
    EXPECT_EQ(run->working_dir, dir_.Sub("Up"));
    EXPECT_TRUE(run->receive);
  }
}

TEST_F(AdapterPlanTest, XmodemReceiveNeedsAFreshPlainName) {
  dir_.Write("BBS.REP", "old");
  const std::string r = " /R=" + dir_.path() + "\\";
  // The name is handed to rz, so it must be a plain one: separators, parent directories, a drive
  // colon and a leading dash are refused. "bbs.rep" clashes with the existing BBS.REP because the
  // check ignores case. The empty /N= gets through the parser and is refused by the planner.
  for (const char* name : {"", "../x", "/etc/x", "a\\b", "..", "-y", "C:X", "bbs.rep"}) {
    EXPECT_FALSE(
        PlanLrzszRun(HostFileSystem(), Request(std::string("/X") + r + " /N=" + name), dir_.path()).ok())
        << name;
  }
  EXPECT_FALSE(PlanLrzszRun(HostFileSystem(), Request("/Z /R=" + dir_.Sub("missing")), dir_.path()).ok());
}

TEST(TelnetCodecTest, EscapeDoublesIac) {
  std::string out;
  // The literal is split because "\xFFb" would read b as another hex digit. Each of the two 0xFF
  // bytes is doubled, so 4 bytes become 6.
  TelnetEscape(std::string("a\xFF\xFF"
                           "b",
                           4),
               out);
  EXPECT_EQ(out, std::string("a\xFF\xFF\xFF\xFF"
                             "b",
                             6));
}

TEST(TelnetCodecTest, DecoderStripsCommandsAcrossReads) {
  // IAC IAC, a 3-byte option, a subnegotiation with IAC IAC inside, a 2-byte command.
  const std::string input = std::string(
      "A\xFF\xFF"
      "B\xFF\xFB\x01"
      "C\xFF\xFA\x18\x01\xFF\xFF\xFF\xF0"
      "D\xFF\xF1"
      "E",
      20);
  // Each of the 21 cut points must give the same result, so the decoder has to carry its state
  // between calls. A cut after 2 bytes, for example, leaves a lone 0xFF whose meaning depends on
  // the next read. The doubled 0xFF inside the subnegotiation must neither end it nor reach the
  // output.
  for (std::size_t split = 0; split <= input.size(); ++split) {
    TelnetDecoder d;
    std::string out;
    d.Decode(std::string_view(input).substr(0, split), out);
    d.Decode(std::string_view(input).substr(split), out);
    EXPECT_EQ(out, std::string("A\xFF"
                               "BCDE",
                               6))
        << split;
  }
}

TEST(TelnetCodecTest, EscapedDataRoundTrips) {
  std::string data;
  for (int i = 0; i < 256; ++i) data += static_cast<char>(i);
  // With the 255 from the loop this makes a run of 11 bytes of 0xFF, 22 on the wire, which decodes
  // correctly just when they are taken in pairs.
  data += std::string(10, '\xFF');
  std::string wire, back;
  TelnetEscape(data, wire);
  TelnetDecoder d;
  d.Decode(wire, back);
  EXPECT_EQ(back, data);
}

}  // namespace
}  // namespace plim
