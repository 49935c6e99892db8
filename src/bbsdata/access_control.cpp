/*
 * Decides whether a caller may use an area. Past the shortcut for privileged callers, the area is
 * loaded, its barricade file may replace the caller's level, the key terms are tested, and last
 * the level is compared with that of the area's class. The barricade must come before that
 * comparison, because it changes the level being compared. A failed step refuses at once.
 */
#include "bbsdata/access_control.h"

#include <cstring>

#include "common/strings.h"
#include "platform/file.h"

namespace plim {

namespace {

// Key number (0-based bit) of an upper-cased character; -1 outside the alphabet.
int KeyBit(char c) {
  // strchr also finds the terminating zero, so '\0' needs its own test, or it would give bit 32 of
  // a 32-bit set. '1' is bit 0, 'A' bit 8, 'X' bit 31.
  const char* p = std::strchr(kKeyAlphabet, c);
  return (c != '\0' && p) ? static_cast<int>(p - kKeyAlphabet) : -1;
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::vector<std::string> BarricadeLines(const Bytes& b) {
  std::vector<std::string> lines;
  std::string cur;
  bool have = false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    char c = static_cast<char>(b[i]);
    if (c == '\x1A') break;  // end of a DOS text file
    if (c == '\r' || c == '\n') {
      // CR LF counts as one line end. Taken as two it would add an empty line, and ApplyBarricade
      // stops at an empty line.
      if (c == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
      lines.push_back(cur);
      cur.clear();
      have = false;
      continue;
    }
    // A line is read as its first 35 characters; the rest is skipped.
    if (cur.size() < kBarricadeLineMax) cur += c;
    have = true;
  }
  // Keeps a last line that has no line end, while a file ending in one gains no extra empty line.
  if (have) lines.push_back(cur);
  return lines;
}

// Reads the barricade lines until one decides; `level` becomes a class's level when a
// line gives the caller one.
void ApplyBarricade(const Bytes& file, const CallerAccess& caller, const ClassTable& classes,
                    std::int32_t& level, const BbsDiagnostics& diag) {
  const std::string name = UpperCase(caller.name), alias = UpperCase(caller.alias);
  for (const std::string& line : BarricadeLines(file)) {
    if (line.size() >= 1 && UpperCase(line.substr(1)) == "ALL") {
      diag.log.LogLine("Given default access in barricade file");
      return;
    }
    if (line.empty() || line[0] != '!') {
      diag.log.LogLine("Sorry can't handle this type of barricade.");
      return;
    }
    const std::string rest = UpperCase(line.substr(1));
    const std::size_t blank = rest.find(' ');
    if (blank == std::string::npos) continue;  // no class: the line gives nothing
    // "!John_Doe Friend" gives user "JOHN DOE" and class "FRIEND". An unknown class does not stop
    // the reading; later lines can still match.
    std::string user = rest.substr(0, blank);
    for (char& c : user)
      if (c == '_') c = ' ';
    if (user != name && user != alias) continue;
    diag.LogIfDebug("Matched in barricade file");
    const std::string class_name = Trim(rest.substr(blank));
    if (const ClassRecord* c = classes.Find(class_name)) {
      level = c->level;
      diag.LogIfDebug("User given " + c->name + " in Barricade file.");
      return;
    }
  }
}

}  // namespace

// Terms are judged from left to right and the first failing one decides, so a bad character after
// a missing key gives kMissingKey. "1!A" with only bit 0 set is granted, as is an empty list.
KeyCheck CheckKeys(const std::string& list, std::uint32_t keys) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    bool negated = list[i] == '!';
    if (negated && ++i >= list.size()) return KeyCheck::kBadSyntax;  // a lone "!"
    const int bit = KeyBit(Upper(list[i]));
    if (bit < 0) return KeyCheck::kBadSyntax;
    const bool held = (keys >> bit) & 1u;
    if (held == negated) return KeyCheck::kMissingKey;
  }
  return KeyCheck::kGranted;
}

// `level` is a copy, so a level given by a barricade holds for this call alone.
bool HasAccess(std::int32_t level, std::uint16_t area, const CallerAccess& caller, BbsData& bbs,
               const BbsDiagnostics& diag) {
  if (caller.privileged) return true;
  if (!bbs.areas.LoadArea(area)) {
    diag.log.DebugLine(" Area is MsgDivision");
    return false;
  }
  const AreaInfo& a = bbs.areas.current();

  if (!a.barricade.empty()) {
    auto file = bbs.file_system.ReadWholeFile(bbs.paths.ToHost(a.barricade));
    if (!file.ok()) {
      // The BBS refuses an area whose barricade file is missing; so does the door.
      diag.log.LogLine("Barricade file is missing!");
      return false;
    }
    ApplyBarricade(*file, caller, bbs.classes, level, diag);
  }

  diag.DebugFile("base type " + std::to_string(a.BaseTypeOf()));
  const std::size_t slash = a.access.find('/');
  if (slash != std::string::npos) {
    diag.DebugFile("base acs :" + a.access);
    switch (CheckKeys(a.access.substr(slash + 1), caller.keys)) {
      case KeyCheck::kGranted:
        break;
      case KeyCheck::kMissingKey:
        diag.DebugFile("key failure in Function access");
        diag.log.LogLine("User doesn't have proper keys in area " + std::to_string(area));
        return false;
      case KeyCheck::kBadSyntax:
        diag.log.LogLine("Access string not understood in area " + std::to_string(area) + ": " + a.access);
        return false;
    }
  }

  // Without a slash the position is npos and the whole string is the class name. A class not in
  // the table refuses the area.
  const ClassRecord* c = bbs.classes.Find(a.access.substr(0, slash));
  if (!c) return false;
  diag.DebugFile("MATCHED");
  // The 16-bit class level is widened, so the comparison is signed: class level 50 admits 50 but
  // not 30, and a negative caller level fails for every class.
  return c->level <= level;
}

// "1a" gives 0x101 and an empty text gives 0. On false, the bits of the letters before the bad one
// remain in *keys, so use the set only after true.
bool KeySetFromLetters(std::string_view letters, std::uint32_t* keys) {
  *keys = 0;
  for (char c : letters) {
    const int bit = KeyBit(Upper(c));
    if (bit < 0) return false;
    *keys |= 1u << bit;
  }
  return true;
}

}  // namespace plim
