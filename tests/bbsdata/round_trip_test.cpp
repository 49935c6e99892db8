// The fixture builder writes a BBS in either layout; the door's readers read every field
// back.
#include <gtest/gtest.h>

#include "bbs_fixture.h"
#include "bbsdata/open_area.h"
#include "common/shared_file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

// Gives the BBS description with the layout name put in, so that the same areas, messages and
// users are written once as dos and once as linux. Both tests build from it: one compares the
// loaded parameters, classes, areas and last users with the text, the other opens the message
// bases and reads headers and bodies. Expected values that depend on the layout, such as paths and
// record sizes, are chosen inside the tests. A change to the text needs the matching change in the
// checks below.
std::string Description(const char* layout) {
  return std::string("layout ") + layout + R"(
sysop Sam Sysop
system Muffin BBS
packet MUFFIN
classfile Access
areafile Marea
echotoss EchoToss.Log
class Normal 10 Norm
class Privil 30 Priv
area Muffin
  access Normal/1A
  override 0x194 Privil
  override 0x200 Ignored
  tag MUFFIN
  desc Muffin chat
  origin The Muffin Man's board
  attr public private echo anonymous realname alias readonly attach
  address 1:234/56.7
  type squish
  barricade Misc\Muffin.Bar
  messages 3 echo
division begin Tech
  access Normal
  desc The tech division
area Netmail
  access Normal
  type msg
  attr net private attach
  address 2:250/100
  message net Sam Sysop|John Doe|Hello|Line one\nLine two|2:250/200.1
  message attach Sam Sysop|John Doe|C:\FILES\A.ZIP|Here it is
division end
lastuser 1
  name John Doe
  alias Johnny
  level 20
  keys 1A
  slot 7
  minutes 42
  word 3
lastuser 12
  name Node Twelve
  level 5
)";
}

// The parameter is the layout name, used both in the description and to choose the expected
// values.
class RoundTripTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTripTest, ReadersReadBackEveryField) {
  const bool linux_layout = std::string(GetParam()) == "linux";
  test::LoadedBbs fx;
  fx.Build(Description(GetParam()), 1);
  const BbsParameters& p = fx.bbs.params;
  EXPECT_EQ(p.layout, linux_layout ? BbsLayout::kLinux : BbsLayout::kDos);
  EXPECT_EQ(p.sysop_name, "Sam Sysop");
  EXPECT_EQ(p.system_name, "Muffin BBS");
  EXPECT_EQ(p.packet_name, "MUFFIN");
  EXPECT_EQ(p.class_file_base, "Access");
  EXPECT_EQ(p.area_file_base, "Marea");
  EXPECT_EQ(p.echo_toss_log, "EchoToss.Log");
  EXPECT_EQ(p.attach_directory, linux_layout ? "attach/" : "Attach\\");
  // The Linux layout holds the host directory itself, while dos holds a drive path that needs the
  // drive map to become a host path.
  EXPECT_EQ(p.system_directory, linux_layout ? fx.built.output_dir + "/" : "C:\\MAX\\");

  ASSERT_EQ(fx.bbs.classes.classes.size(), 2u);
  EXPECT_EQ(fx.bbs.classes.record_size, linux_layout ? 48 : 46);
  EXPECT_EQ(fx.bbs.classes.classes[1].name, "Privil");
  EXPECT_EQ(fx.bbs.classes.classes[1].alias, "Priv");
  EXPECT_EQ(fx.bbs.classes.classes[1].level, 30);

  AreaIndex& areas = fx.bbs.areas;
  EXPECT_TRUE(areas.data_identifier_ok());
  // Two areas plus the start and end of the division, numbered 1 to 4 in the order of the
  // description.
  ASSERT_EQ(areas.AreaCount(), 4);
  ASSERT_TRUE(areas.LoadArea(1));
  // The checks on a are finished before the next LoadArea, which changes what current() gives.
  const AreaInfo& a = areas.current();
  EXPECT_EQ(a.name, "Muffin");
  EXPECT_EQ(a.access, "Privil");  // the 0x194 override; 0x200 changes nothing
  EXPECT_EQ(a.tag, "MUFFIN");
  EXPECT_EQ(areas.current_tag(), "MUFFIN");
  EXPECT_EQ(a.description, "Muffin chat");
  EXPECT_EQ(a.origin, "The Muffin Man's board");
  EXPECT_EQ(a.path, linux_layout ? "msg/muffin" : "Msg\\Muffin");
  EXPECT_EQ(a.barricade, "Misc\\Muffin.Bar");
  EXPECT_EQ(a.address, (NetAddress{1, 234, 56, 7}));
  EXPECT_EQ(a.attributes, areaattr::kPublic | areaattr::kPrivate | areaattr::kEcho | areaattr::kAnonymous |
                              areaattr::kRealName | areaattr::kAlias | areaattr::kReadOnly |
                              areaattr::kAttach);
  EXPECT_FALSE(a.IsMsgBase());
  // Both overrides are kept in the record, including the one for 0x200 that left the access
  // unchanged.
  ASSERT_EQ(a.overrides.size(), 2u);
  EXPECT_EQ(a.overrides[1].option, 0x200u);

  EXPECT_FALSE(areas.LoadArea(2));  // the division
  // LoadArea returns false for a division but still fills current(), so its fields can be checked.
  EXPECT_TRUE(areas.current().IsDivisionBegin());
  EXPECT_EQ(areas.current().access, "Normal");
  EXPECT_EQ(areas.current().description, "The tech division");

  ASSERT_TRUE(areas.LoadArea(3));
  EXPECT_TRUE(areas.current().IsMsgBase());
  EXPECT_TRUE(areas.current().IsNetMail());
  // The *.MSG area's path ends in a separator because it names a directory; the Squish path above
  // is a base name without extension.
  EXPECT_EQ(areas.current().path, linux_layout ? "msg/netmail/" : "Msg\\Netmail\\");
  EXPECT_FALSE(areas.LoadArea(4));
  EXPECT_TRUE(areas.current().IsDivisionEnd());

  ASSERT_TRUE(fx.bbs.last_user.has_value());
  const LastUserRecord& u = *fx.bbs.last_user;
  EXPECT_EQ(u.layout, linux_layout ? BbsLayout::kLinux : BbsLayout::kDos);
  EXPECT_EQ(u.name, "John Doe");
  EXPECT_EQ(u.alias, "Johnny");
  EXPECT_EQ(u.access_level, 20);
  // Key 1 is bit 0 and key A is bit 8: 0x001 + 0x100 = 0x101.
  EXPECT_EQ(u.keys, 0x101u);
  EXPECT_EQ(u.last_read_slot, 7);
  EXPECT_EQ(u.minutes_remaining, 42);
  EXPECT_EQ(u.session_word, 3);

  // Node 12 is written as lastus0c.bbs by the BBS and found by the hexadecimal name.
  BbsData other{HostFileSystem()};
  // Only the parameters are copied. They are enough for finding a last user file, and the node 1
  // record in fx.bbs stays untouched.
  other.params = fx.bbs.params;
  ASSERT_FALSE(TryLoadLastUser(*fx.source, other, 12).has_value());
  EXPECT_EQ(other.last_user->name, "Node Twelve");
  EXPECT_EQ(BaseName(other.last_user_file_path), "lastus0c.bbs");
}

TEST_P(RoundTripTest, MessagesReadBackThroughTheBases) {
  test::LoadedBbs fx;
  fx.Build(Description(GetParam()), 1);
  RecordingLogSink log;
  SharedFiles files(HostFileSystem(), fx.built.drives, fx.clock);
  StandardBaseFactory factory(files);
  CurrentArea area(fx.bbs, factory, BbsDiagnostics{log, false, {}});

  area.OpenArea(1);
  ASSERT_EQ(area.current_msg_count(), 3u);
  MessageBase& echo = *area.base();
  // The order is seek, check that a message was found, then ReadHeader; the getters below give the
  // fields of that header.
  echo.SeekFirst(1);
  ASSERT_TRUE(echo.SeekFound());
  echo.ReadHeader();
  EXPECT_EQ(echo.GetSubj(), "echo message 1");
  EXPECT_EQ(echo.GetTo(), "All");
  std::string text;
  while (!echo.EndOfText()) text += echo.GetString(200) + "\n";
  // The \x01 escape ends at the M, which is no hexadecimal digit, so the text is one control byte
  // followed by MSGID.
  EXPECT_NE(text.find("\x01MSGID: 1:234/56.7 "), std::string::npos) << text;
  // The built messages carry the system name in the origin line, not the origin text set for the
  // area.
  EXPECT_NE(text.find(" * Origin: Muffin BBS (1:234/56.7)"), std::string::npos) << text;

  area.OpenArea(3);
  ASSERT_EQ(area.current_msg_count(), 2u);
  MessageBase& net = *area.base();
  net.SeekFirst(1);
  ASSERT_TRUE(net.SeekFound());
  net.ReadHeader();
  EXPECT_EQ(net.GetTo(), "John Doe");
  EXPECT_EQ(net.GetSubj(), "Hello");
  EXPECT_TRUE(net.IsPrivate());
  NetAddress dest;
  net.GetDest(dest);
  // The address given in the message line, 2:250/200.1, and not the area's own 2:250/100.
  EXPECT_EQ(dest, (NetAddress{2, 250, 200, 1}));
  net.SeekNext();
  ASSERT_TRUE(net.SeekFound());
  net.ReadHeader();
  EXPECT_TRUE(net.IsFileAttach());
  // A file attach carries the path of the file in its subject.
  EXPECT_EQ(net.GetSubj(), "C:\\FILES\\A.ZIP");
}

// Each test above runs once per name; a name added here must be a layout the builder knows, and
// the linux_layout choices would treat it as dos.
INSTANTIATE_TEST_SUITE_P(Layouts, RoundTripTest, ::testing::Values("dos", "linux"));

}  // namespace
}  // namespace plim
