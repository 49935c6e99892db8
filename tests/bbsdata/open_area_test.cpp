// OpenArea over fixture BBSes: one base at a time, counts, divisions and out-of-range
// numbers; the caller's last-read pointer; the echo-toss log and its path.
#include "bbsdata/open_area.h"

#include <gtest/gtest.h>

#include "bbs_fixture.h"
#include "common/shared_file.h"
#include "msgbase/fido_store.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

constexpr char kBbs[] = R"(
class Normal 10
area Squishy
  access Normal
  messages 3 public
division begin Div
area Fido
  access Normal
  type msg
  message private Sam|John Doe|Hi|Hello
  message public Sam|All|Two|Text
area Gone
  access Normal
  nobase
area Odd
  access Normal
  type 0x80
  messages 1 public
lastuser 1
  name John Doe
  slot 2
)";

// Counts the bases alive, to prove only one exists at a time.
struct CountingFactory : MessageBaseFactory {
  explicit CountingFactory(MessageBaseFactory& real) : real(real) {}
  std::unique_ptr<MessageBase> Make(const AreaInfo& a) override {
    ++made;
    last_was_msg = a.IsMsgBase();
    return real.Make(a);
  }
  MessageBaseFactory& real;
  int made = 0;
  bool last_was_msg = false;
};

class OpenAreaTest : public ::testing::Test {
 protected:
  void SetUp() override { fx.Build(kBbs, 1); }
  test::LoadedBbs fx;
  RecordingLogSink log;
  std::vector<std::string> debug_file;
  SharedFiles files{HostFileSystem(), PathMap(), fx.clock};
  StandardBaseFactory standard{files};
  CountingFactory factory{standard};
  CurrentArea area{fx.bbs, factory,
                   BbsDiagnostics{log, true, [this](const std::string& l) { debug_file.push_back(l); }}};
};

TEST_F(OpenAreaTest, OpensSquishAndMsgBasesWithCounts) {
  area.OpenArea(1);
  EXPECT_EQ(area.current_area_number(), 1);
  EXPECT_EQ(area.current_msg_count(), 3u);
  EXPECT_EQ(area.hi_num(), 3u);
  EXPECT_FALSE(factory.last_was_msg);
  area.OpenArea(3);
  EXPECT_TRUE(factory.last_was_msg);
  EXPECT_EQ(area.current_msg_count(), 2u);
  EXPECT_EQ(area.hi_num(), 2u);
  area.OpenArea(5);  // base type 0x80 is Squish
  EXPECT_FALSE(factory.last_was_msg);
  EXPECT_EQ(area.current_msg_count(), 1u);
  area.OpenArea(1);
  EXPECT_EQ(factory.made, 4);
  EXPECT_EQ(area.current_msg_count(), 3u);
}

TEST_F(OpenAreaTest, ZeroDivisionAndMissingBaseLeaveCountsOfZero) {
  area.OpenArea(1);
  area.OpenArea(2);
  EXPECT_EQ(area.current_area_number(), 2);
  EXPECT_EQ(area.current_msg_count(), 0u);
  EXPECT_EQ(area.hi_num(), 0u);
  ASSERT_NE(area.base(), nullptr);
  EXPECT_EQ(debug_file.back(), "Attempted change to a MsgDivision (2)");
  area.OpenArea(1);
  area.OpenArea(0);
  EXPECT_EQ(area.current_area_number(), 0);
  EXPECT_EQ(area.current_msg_count(), 0u);
  area.OpenArea(4);
  EXPECT_EQ(area.current_msg_count(), 0u);
  EXPECT_EQ(log.lines.back(), "Gone does not exist");
}

TEST_F(OpenAreaTest, PastAreaCountKeepsThePreviousBase) {
  area.OpenArea(1);
  MessageBase* before = area.base();
  area.OpenArea(static_cast<std::int16_t>(fx.bbs.areas.AreaCount() + 1));
  EXPECT_EQ(area.base(), before);
  EXPECT_EQ(area.current_area_number(), 1);
  EXPECT_EQ(area.current_msg_count(), 3u);
  EXPECT_EQ(factory.made, 1);
}

TEST_F(OpenAreaTest, CallerLastReadHonoursTheSetting) {
  area.OpenArea(1);
  EXPECT_EQ(area.GetCallerLastRead(), 0u);
  area.SetCallerLastRead(2, false);
  EXPECT_EQ(area.GetCallerLastRead(), 0u);
  area.SetCallerLastRead(2, true);
  EXPECT_EQ(area.GetCallerLastRead(), 2u);
  // Slot 2 of the .sql file: 4-byte entries.
  auto sql = FileSize(fx.bbs.paths.ToHost("Msg\\Squishy.sql"));
  ASSERT_TRUE(sql.ok());
  EXPECT_EQ(*sql, 12u);
}

// The file the BBS names, created under that very name (a tosser on Linux opens it by
// name), one tag a line with LF ends, each tag once.
TEST_F(OpenAreaTest, EchoTagIsAppendedToTheNamedFileOnce) {
  area.OpenArea(1);
  area.LogEchoTag();
  area.LogEchoTag();
  area.LogEchoTag("OTHER");
  area.LogEchoTag("squishy");
  const std::string exact = JoinPath(fx.built.system_dir_host, "EchoToss.Log");
  ASSERT_TRUE(ExactFileExists(HostFileSystem(), exact)) << exact;
  auto text = ReadWholeFile(exact);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(std::string(text->begin(), text->end()), "Squishy\nOTHER\n");
}

// A log that exists in another letter case is the one written; tags already in it (as
// the BBS or another node wrote them, CR LF or not) are not added again, and a last line
// without its end is ended first.
TEST(EchoTossLogTest, FoundInAnyCaseAndEachTagOnce) {
  test::TempDir dir;
  ASSERT_TRUE(
      WriteWholeFile(dir.Sub("echotoss.log"), Bytes{'F', 'I', 'D', 'O', '\r', '\n', 'L', 'O', 'C'}).ok());
  EchoTossLog log(HostFileSystem(), dir.Sub("EchoToss.Log"));
  EXPECT_TRUE(log.Add("fido").ok());
  EXPECT_TRUE(log.Add("MUFFIN").ok());
  EXPECT_TRUE(log.Add("MUFFIN").ok());
  EXPECT_TRUE(log.Add("").ok());
  EXPECT_FALSE(ExactFileExists(HostFileSystem(), dir.Sub("EchoToss.Log")));
  auto text = ReadWholeFile(dir.Sub("echotoss.log"));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(std::string(text->begin(), text->end()), "FIDO\r\nLOC\nMUFFIN\n");
}

TEST(EchoTossLogPathTest, FileOrDirectory) {
  test::TempDir dir;
  MakeDirectories(dir.Sub("MAX/LOGS")).ok();
  PathMap map;
  map.SetDrive('C', dir.path());
  BbsPaths paths(map, "C:\\MAX\\");
  auto path_of = [&](const std::string& v) {
    BbsParameters p;
    p.echo_toss_log = v;
    return EchoTossLogPath(HostFileSystem(), p, paths);
  };
  EXPECT_EQ(path_of("C:\\MAX\\EchoToss.Log"), dir.Sub("MAX/EchoToss.Log"));
  EXPECT_EQ(path_of("C:\\MAX"), dir.Sub("MAX/echotoss.log"));  // an existing directory
  EXPECT_EQ(path_of("C:\\MAX\\"), dir.Sub("MAX/echotoss.log"));
  EXPECT_EQ(path_of("C:\\OTHER\\"), dir.Sub("OTHER/echotoss.log"));  // ends in a backslash
  EXPECT_EQ(path_of("Logs"), dir.Sub("MAX/Logs/echotoss.log"));      // relative, case-insensitive directory
  EXPECT_EQ(path_of("Toss.Log"), dir.Sub("MAX/Toss.Log"));
}

}  // namespace
}  // namespace plim
