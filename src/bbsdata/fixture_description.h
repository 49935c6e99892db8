// FixtureDescription: the short text from which the fixture builder writes a whole BBS in
// the BBS's own formats (used by the tests, the demo, and by sysops making a test BBS).
//
// One statement per line; '#' starts a comment line; blank lines are ignored; leading
// blanks are ignored. "area", "division", "lastuser" and "barricadefile" open a block;
// the lines after them, up to the next block, describe that block.
//
//   layout dos|linux          file layout (default dos)
//   form prm|toml             how the BBS keeps its configuration (default prm): toml is
//                             the current Linux release's form (fixture_host_toml.h),
//                             always in the Linux layout
//   sysop NAME                system NAME          packet NAME
//   sysdir DOORPATH           the BBS's system directory (dos default C:\MAX\; linux
//                             default: the output directory itself, absolute)
//   classfile BASE            class file base (default Access)
//   areafile BASE             area file base (default Marea)
//   echotoss NAME             the echo-toss log field (default EchoToss.Log)
//   attach DIR                attach directory (default Attach\ or attach/)
//   class NAME LEVEL [ALIAS]  one access class, in file order
//
//   lastuser NODE             a last-user record for a node, written as lastusNN.bbs
//     name TEXT | alias TEXT | level N | keys LETTERS | slot N | minutes N | word N
//
//   area NAME                 a message area (areas and divisions are numbered from 1
//                             in the order given)
//     access TEXT             e.g. Normal/1A!C
//     override CODE TEXT      an override entry (CODE decimal or 0x hex)
//     path DOORPATH           base path (relative to sysdir when not absolute);
//                             default Msg\<name> (Squish) or Msg\<name>\ (*.MSG)
//     tag TEXT | desc TEXT | origin TEXT | barricade DOORPATH   (the tag is NAME unless
//                             given; a bare "tag" gives the area none, as local areas have)
//     attr WORDS              private public net echo conference anonymous realname alias
//                             readonly attach, or a number (0x hex)
//     address Z:N/F.P         type squish|msg|N      nobase (no message base is written)
//     message KIND FROM|TO|SUBJECT|TEXT[|DEST]
//                             KIND: public, private, echo (MSGID/PID kludges, tear and
//                             origin lines), net (INTL kludge; DEST address), attach (file
//                             attach; SUBJECT is the file). In TEXT "\n" breaks lines.
//     messages COUNT KIND     COUNT generated messages of KIND
//   division begin NAME | division end     a MsgDivision entry
//     (a division accepts access, desc, attr lines too)
//
//   barricadefile DOORPATH    a barricade file (relative to sysdir)
//     line TEXT               one line of it, as written
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/access_classes.h"
#include "bbsdata/area_info.h"
#include "bbsdata/bbs_layout.h"
#include "bbsdata/last_user.h"
#include "platform/status.h"

namespace plim {

enum class FixtureForm { kPrm, kHostToml };

enum class FixtureMessageKind { kPublic, kPrivate, kEcho, kNet, kAttach };

struct FixtureMessage {
  FixtureMessageKind kind = FixtureMessageKind::kPublic;
  std::string from, to, subject, text;
  NetAddress dest;
};

struct FixtureArea {
  AreaInfo info;            // access = the area's own access string; overrides as stored
  bool path_given = false;
  bool write_base = true;
  std::vector<FixtureMessage> messages;
};

struct FixtureLastUser {
  std::uint8_t node = 1;
  LastUserRecord record;
};

struct FixtureBarricade {
  std::string door_path;
  std::vector<std::string> lines;
};

struct FixtureDescription {
  BbsLayout layout = BbsLayout::kDos;
  FixtureForm form = FixtureForm::kPrm;
  std::string sysop = "The Sysop", system = "Fixture BBS", packet = "FIXTURE";
  std::optional<std::string> sysdir, attach;
  std::string class_file = "Access", area_file = "Marea", echotoss = "EchoToss.Log";
  std::vector<ClassRecord> classes;
  std::vector<FixtureArea> areas;
  std::vector<FixtureLastUser> last_users;
  std::vector<FixtureBarricade> barricades;
};

// Parses a description; the error names the line number and what was wrong with it.
Result<FixtureDescription> ParseFixtureDescription(std::string_view text);

// The format text above, for plim-fixture --help.
const char* FixtureFormatHelp();

// Key letters ("1A") to a key set; false for a character outside the key alphabet.
bool KeySetFromLetters(std::string_view letters, std::uint32_t* keys);

}  // namespace plim
