// HasAccess: the one decision whether a caller may use an area, by the BBS's own rules.
//
// An access string is a class name, optionally followed by "/" and key terms: a key
// character ("12345678ABCDEFGHIJKLMNOPQRSTUVWX", key n held when bit n-1 of the caller's
// key set is 1) that must be held, or "!" and a key character that must not be. Key
// letters are upper-cased first, as the BBS does. A barricade file named by the area can
// give the caller a class of its own for that area:
//   <any char>ALL            the caller keeps his level; reading stops
//   !User_Name Class         for that caller (name or alias, '_' = blank) the level of Class;
//                            reading stops when Class exists
//   any other line           reading stops
// The door never grants what the BBS would refuse: a barricade file that is named but
// missing refuses the area, the class is matched by name or alias ignoring case, and any
// key syntax the door does not understand (a character outside the key alphabet, a lone
// "!") refuses the area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/bbs_data.h"
#include "bbsdata/bbs_diagnostics.h"

namespace plim {

constexpr char kKeyAlphabet[] = "12345678ABCDEFGHIJKLMNOPQRSTUVWX";
constexpr std::size_t kBarricadeLineMax = 35;

struct CallerAccess {
  std::string name;  // the caller's name and alias as the door's settings hold them
  std::string alias;
  std::uint32_t keys = 0;
  bool privileged = false;  // IsPrivilegedCaller
};

// True when the caller's level equals the node's sysop security level.
inline bool IsPrivilegedCaller(std::int32_t caller_level, std::int32_t sysop_level) {
  return caller_level == sysop_level;
}

// Whether `caller` with access level `level` may use area `area`. A privileged caller is
// granted every area and nothing is loaded; otherwise the area becomes current in
// bbs.areas (as LoadArea leaves it) and the barricade file is read within the call.
bool HasAccess(std::int32_t level, std::uint16_t area, const CallerAccess& caller, BbsData& bbs,
               const BbsDiagnostics& diag);

// The key-list test alone: kGranted, kMissingKey (a term failed), kBadSyntax.
enum class KeyCheck { kGranted, kMissingKey, kBadSyntax };
KeyCheck CheckKeys(const std::string& key_list, std::uint32_t keys);

// Key letters ("1A", either case) to a key set; false for a character outside the key
// alphabet.
bool KeySetFromLetters(std::string_view letters, std::uint32_t* keys);

}  // namespace plim
