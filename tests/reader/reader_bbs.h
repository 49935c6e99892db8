// The BBS of the reader checks: one fixture with the cases that real readers and real
// tossers make awkward - names of 35 characters and subjects of 60 and 71, CP437 bytes in
// names, subjects and texts, netmail, echomail as the tosser stores it (SEEN-BY and PATH
// after the origin line) and a text that merely talks about SEEN-BY lines, a text of
// 70 KB, personal mail by name and by alias, private mail between two other users, a
// private letter the caller wrote himself, echo tags longer than the 20 characters a
// BlueWave area list holds, a read-only area, areas of every naming style (neither, real
// names, aliases), a message division and an area only the sysop may read.
#pragma once

#include <string>

namespace plim::test {

// The two callers of the fixture: an ordinary caller (node 1) and the sysop (node 2).
struct ReaderCaller {
  const char* name;
  const char* alias;
  int level;
  int node;
};
inline constexpr ReaderCaller kOrdinaryCaller{"Jim Caller", "Jimbo", 10, 1};
inline constexpr ReaderCaller kSysopCaller{"Sam Sysop", "", 100, 2};

// The fixture's system name; the door's node file names the BBS the same.
inline constexpr const char kReaderSystemName[] = "Muffin Test BBS";

// The description in the plim-fixture language: the max.prm form (DOS layout) or the TOML
// form of the current Linux release.
std::string ReaderBbsDescription(bool toml);

// Every area of the fixture, by number, for the checks that name one.
namespace reader_area {
inline constexpr int kLocal = 1;      // public and private, no naming style
inline constexpr int kEcho = 2;       // echomail, tag MUFFIN
inline constexpr int kTechOne = 3;    // echomail (*.MSG), a 25-character tag
inline constexpr int kTechTwo = 4;    // echomail (*.MSG), the same first 20 characters
inline constexpr int kNetmail = 5;    // netmail (*.MSG)
inline constexpr int kAliases = 6;    // uses aliases
inline constexpr int kRealNames = 7;  // uses real names
inline constexpr int kAnnounce = 8;   // read-only
inline constexpr int kDivision = 9;   // division begin: no area
inline constexpr int kLetters = 10;   // private only
inline constexpr int kDivisionEnd = 11;
inline constexpr int kSysop = 12;  // the sysop's class only
inline constexpr int kCount = 12;
}  // namespace reader_area

}  // namespace plim::test
