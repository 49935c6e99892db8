// The same BBS written in the max.prm forms (DOS and Linux layout) and in the TOML form of
// the current Linux release reads back the same: parameters, areas, classes, the caller,
// and what the message bases hold.
#include <gtest/gtest.h>

#include "bbsdata/access_control.h"
#include "bbsdata/host_toml_source.h"
#include "bbsdata/message_base_factory.h"
#include "bbsdata/net_address_text.h"
#include "bbsdata/open_area.h"
#include "common/shared_file.h"
#include "fixture/fixture_host_toml.h"
#include "host_toml_fixture.h"
#include "msgbase/fido_store.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

// Builds one BBS description in three forms, loads each through the source the door picks and
// compares the results. The first test flattens each loaded BBS into strings with Read, then holds
// the linux and toml results against the dos one. The second posts a message in each form and
// checks the base, the echo-toss log and the last-read pointer. Build has to run before Load, and
// Load before anything that uses parameters, areas or the last user.
const char kBody[] = R"(
sysop Sam Sysop
system Muffin BBS
packet MUFFIN
echotoss EchoToss.Log
class Twit 0
class Normal 10 Norm
class Privil 30 Priv
area Muffin
  access Normal/1A
  tag MUFFIN
  desc Muffin chat
  attr public echo
  address 1:234/56.7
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
area Staff
  access Privil
  barricade Misc\Staff.Bar
  messages 2 public
division end
area Last
  access Twit
  messages 1 public
barricadefile Misc\Staff.Bar
  line !JOHN_DOE Privil
lastuser 1
  name John Doe
  alias Johnny
  level 20
  keys 1A
  slot 7
  minutes 42
lastuser 10
  name Node Ten
  level 5
)";

struct Form {
  const char* name;
  // Put in front of kBody to pick the form; kBody itself names none.
  const char* head;
};
// The dos form has to stay first: its result is seen[0], which the others are compared with, and
// seen[i] is labelled with kForms[i].name.
const Form kForms[] = {{"dos", "layout dos\n"}, {"linux", "layout linux\n"}, {"toml", "form toml\n"}};

// What one form reads: every field the door uses, with the names as the door sees them.
struct ReadBack {
  // Only the file name of the echo-toss log is kept, so the forms may place it under different
  // directories.
  std::string sysop, system, packet, echotoss_file;
  std::vector<std::string> classes;
  std::vector<std::string> areas;  // name|tag|access|attributes|type|address|barricade|messages
  // Names of the records the caller may enter, in area order; division records are tested too.
  std::vector<std::string> granted;
  std::string caller;
};

// Area names inside a division carry "Division." in the TOML form; the rest is the same.
std::string WithoutDivision(const std::string& name) {
  // "Tech.Netmail" becomes "Netmail", and "Muffin" has no dot and stays whole. A dotted area name
  // in kBody would be cut as well, so avoid one there.
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

// Needs a last user, so Load must have been given a node: last_user is dereferenced without a
// check. The path check inside is an EXPECT, so a failure there does not stop the reading.
ReadBack Read(test::HostBbs& fx) {
  ReadBack r;
  const BbsParameters& p = fx.bbs.params;
  r.sysop = p.sysop_name;
  r.system = p.system_name;
  r.packet = p.packet_name;
  r.echotoss_file = BaseName(EchoTossLogPath(HostFileSystem(), p, fx.bbs.paths));
  for (const ClassRecord& c : fx.bbs.classes.classes)
    r.classes.push_back(c.name + "/" + c.alias + "/" + std::to_string(c.level));
  SharedFiles files(HostFileSystem(), fx.bbs.paths.map(), fx.clock);
  StandardBaseFactory factory(files);
  const LastUserRecord& u = *fx.bbs.last_user;
  // Keys are joined as a decimal number: "keys 1A" reads back as 0x101, so the text holds 257.
  r.caller = u.name + "|" + u.alias + "|" + std::to_string(u.access_level) + "|" + std::to_string(u.keys) +
             "|" + std::to_string(u.last_read_slot) + "|" + std::to_string(u.minutes_remaining);
  CallerAccess caller{u.name, u.alias, u.keys, false};
  // Area numbers start at 1 and include AreaCount(). The start and end of a division take numbers
  // too.
  for (std::uint16_t n = 1; n <= fx.bbs.areas.AreaCount(); ++n) {
    AreaInfo a;
    // False for a division record, but a is filled all the same: its name, access and attributes
    // are used below.
    bool area = fx.bbs.areas.ReadArea(n, &a);
    std::uint16_t attributes = a.attributes;
    // The public bit is dropped from a division start so that a difference there does not fail the
    // comparison. The toml form is expected to carry kDivisionBegin alone.
    if (a.IsDivisionBegin()) attributes &= static_cast<std::uint16_t>(~areaattr::kPublic);
    // Stays "-" for division records, which have no base to open, and so differs from "0", an area
    // without messages.
    std::string count = "-";
    if (area) {
      // A new CurrentArea for each area, so no count can carry over from the area before.
      CurrentArea current(fx.bbs, factory, BbsDiagnostics{fx.log, false, {}});
      current.OpenArea(static_cast<std::int16_t>(n));
      count = std::to_string(current.current_msg_count());
      // The base is where the record says, wherever that is.
      EXPECT_TRUE(PathExistsOnDisk(fx.bbs.paths.ToHost(a.path) + (a.IsMsgBase() ? "" : ".sqd"))) << a.path;
    }
    r.areas.push_back(WithoutDivision(a.name) + "|" + a.tag + "|" + a.access + "|" +
                      std::to_string(attributes) + "|" + std::to_string(a.base_type) + "|" +
                      AddrToText(a.address) + "|" + a.barricade + "|" + count);
    if (HasAccess(u.access_level, n, caller, fx.bbs, BbsDiagnostics{fx.log, false, {}}))
      r.granted.push_back(WithoutDivision(a.name));
  }
  return r;
}

TEST(HostTomlFormsTest, EveryFormReadsBackTheSameBbs) {
  std::vector<ReadBack> seen;
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    test::HostBbs fx;
    fx.Build(std::string(f.head) + kBody);
    fx.Load(1);
    // An ASSERT that fails inside Build or Load leaves only that helper, so the test has to stop
    // itself before it uses a half-loaded fixture.
    if (HasFatalFailure()) return;
    const bool toml = std::string(f.name) == "toml";
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with that prefix.
    EXPECT_EQ(fx.choice.source->Describe().rfind(toml ? "maximus.toml " : "max.prm ", 0), 0u)
        << fx.choice.source->Describe();
    // The helpers for other suites' rigs find the same BBS.
    EXPECT_EQ(MakeFixtureSource(HostFileSystem(), fx.built, fx.clock, fx.log)->Describe(),
              fx.choice.source->Describe());
    EXPECT_EQ(FixtureDoorSettings(fx.built).rfind(toml ? "MaxConfig=" : "PrmPath=", 0), 0u);
    EXPECT_EQ(fx.bbs.areas.layout(), std::string(f.name) == "dos" ? BbsLayout::kDos : BbsLayout::kLinux);
    // The toml form shares the 48-byte class record and the Linux layout with the linux form; only
    // dos has 46.
    EXPECT_EQ(fx.bbs.classes.record_size, std::string(f.name) == "dos" ? 46 : 48);
    EXPECT_EQ(fx.bbs.last_user->layout, std::string(f.name) == "dos" ? BbsLayout::kDos : BbsLayout::kLinux);
    if (toml) {
      EXPECT_EQ(fx.bbs.last_user_file_path, fx.built.node_dir_host + "/01/lastus.bbs");
      EXPECT_EQ(fx.choice.source->AreaIndexPath(fx.bbs.params), fx.built.temp_dir_host + "/ng_marea.idx");
      EXPECT_FALSE(PathExistsOnDisk(fx.built.system_dir_host + "/max.prm"));
      AreaInfo netmail;
      // Number 3 because Muffin is 1 and the start of the division is 2.
      fx.bbs.areas.ReadArea(3, &netmail);
      EXPECT_EQ(netmail.name, "Tech.Netmail");
      EXPECT_EQ(netmail.path, JoinPath(fx.built.system_dir_host, "msg/netmail/"));  // absolute, trailing '/'
      AreaInfo division;
      fx.bbs.areas.ReadArea(2, &division);
      EXPECT_EQ(division.attributes, areaattr::kDivisionBegin);
    }
    // Read has to come before node 10 is loaded, since that load replaces the last user Read takes
    // as the caller.
    seen.push_back(Read(fx));
    // Node 10 is spelled differently in decimal and hexadecimal (0a), so a wrong spelling of the
    // node would show here.
    ASSERT_FALSE(TryLoadLastUser(*fx.choice.source, fx.bbs, 10).has_value());
    EXPECT_EQ(fx.bbs.last_user->name, "Node Ten");
  }
  ASSERT_EQ(seen.size(), 3u);
  const ReadBack& dos = seen[0];
  EXPECT_EQ(dos.sysop, "Sam Sysop");
  EXPECT_EQ(dos.packet, "MUFFIN");
  EXPECT_EQ(dos.classes.size(), 3u);
  // Four areas plus the start and the end of the division.
  EXPECT_EQ(dos.areas.size(), 6u);
  EXPECT_FALSE(dos.granted.empty());
  EXPECT_EQ(dos.caller, "John Doe|Johnny|20|257|7|42");
  // Starts at 1, as seen[0] is the reference. Whole vectors are compared, so order counts as well
  // as content.
  for (std::size_t i = 1; i < seen.size(); ++i) {
    SCOPED_TRACE(kForms[i].name);
    EXPECT_EQ(seen[i].sysop, dos.sysop);
    EXPECT_EQ(seen[i].system, dos.system);
    EXPECT_EQ(seen[i].packet, dos.packet);
    EXPECT_EQ(seen[i].echotoss_file, dos.echotoss_file);
    EXPECT_EQ(seen[i].classes, dos.classes);
    EXPECT_EQ(seen[i].areas, dos.areas);
    EXPECT_EQ(seen[i].granted, dos.granted);
    EXPECT_EQ(seen[i].caller, dos.caller);
  }
}

// Posting: a message stored into the echo area lands in the base the BBS reads, the tag goes
// to the echo-toss log the BBS's tosser reads, and the caller's last-read pointer moves in
// his slot, the same in every form.
TEST(HostTomlFormsTest, PostingLandsWhereTheBbsLooks) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    test::HostBbs fx;
    fx.Build(std::string(f.head) + kBody);
    fx.Load(1);
    if (HasFatalFailure()) return;
    SharedFiles files(HostFileSystem(), fx.bbs.paths.map(), fx.clock);
    StandardBaseFactory factory(files);
    CurrentArea area(fx.bbs, factory, BbsDiagnostics{fx.log, false, {}});
    // Area 1 is Muffin, the echo area whose tag is expected in the log below.
    area.OpenArea(1);
    ASSERT_NE(area.base(), nullptr);
    ASSERT_EQ(area.current_msg_count(), 3u);
    MessageBase& base = *area.base();
    base.StartNewMsg();
    base.SetFrom("John Doe");
    base.SetTo("All");
    base.SetSubj("Reply");
    base.SetMailType(MailType::kEchomail);
    base.WriteLine("Posted by the door.");
    ASSERT_EQ(base.WriteMsg(), 0);
    area.LogEchoTag();
    // Message 4 is the one just written after the three built ones; true lets the pointer really
    // move.
    area.SetCallerLastRead(4, true);

    // Opened again before the count is checked: 3 built messages + 1 posted = 4.
    area.OpenArea(1);
    EXPECT_EQ(area.current_msg_count(), 4u);
    EXPECT_EQ(area.GetCallerLastRead(), 4u);
    const std::string named = JoinPath(fx.built.system_dir_host, "EchoToss.Log");
    EXPECT_TRUE(ExactFileExists(HostFileSystem(), named)) << "created under the name the BBS configures";
    auto log = ReadWholeFile(named);
    ASSERT_TRUE(log.ok());
    EXPECT_EQ(std::string(log->begin(), log->end()), "MUFFIN\n");
  }
}

}  // namespace
}  // namespace plim
