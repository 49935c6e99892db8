/*
 * Turns the fixture text into a FixtureDescription, one line at a time, and supplies the help text
 * for the format. Between lines the parser remembers which block is open: a statement that opens a
 * block appends a new record, and the lines after it fill in the last record of that kind. The
 * helpers that convert numbers, message kinds and key letters report failure as false, which the
 * parser turns into an error carrying the line number. The first bad line ends the parse, so a
 * caller gets either a whole description or an error.
 */
#include "bbsdata/fixture_description.h"

#include <cstring>

#include "bbsdata/access_control.h"
#include "bbsdata/net_address_text.h"
#include "common/strings.h"

namespace plim {

namespace {

struct Attr {
  const char* word;
  std::uint16_t bit;
};
// The words an attr line accepts, matched exactly and in lower case. A bit without a word here can
// still be set by giving its number.
constexpr Attr kAttrs[] = {
    {"private", areaattr::kPrivate},     {"public", areaattr::kPublic},
    {"net", areaattr::kNet},             {"echo", areaattr::kEcho},
    {"conference", areaattr::kConference}, {"anonymous", areaattr::kAnonymous},
    {"realname", areaattr::kRealName},   {"alias", areaattr::kAlias},
    {"readonly", areaattr::kReadOnly},   {"attach", areaattr::kAttach},
};

// Reads unsigned decimal or 0x hex, with no sign or blanks allowed, and leaves *out untouched on
// failure. A bare "0x" is too short for the prefix test, so it is read as decimal and fails at the
// x.
bool ParseNumber(std::string_view s, std::uint32_t* out) {
  if (s.empty()) return false;
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  std::uint64_t v = 0;
  for (char c : s) {
    int d = (c >= '0' && c <= '9') ? c - '0'
            : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    // Before this step v is at most 0xFFFFFFFF, so even v * 16 + 15 fits in 64 bits and the range
    // check below sees the true value. 4294967296 is refused there instead of wrapping to 0.
    v = v * base + static_cast<std::uint64_t>(d);
    if (v > 0xFFFFFFFFu) return false;
  }
  *out = static_cast<std::uint32_t>(v);
  return true;
}

// Keeps empty parts, because callers pick fields by position: "a||b" gives "a", "" and "b". Empty
// input gives one empty part, so the result has at least one element.
std::vector<std::string> SplitOn(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = s.find(sep, start);
    out.emplace_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return out;
}

// Turns the two characters \n into a carriage return, which is the line break inside message text
// here. Other backslashes, including one at the very end, are copied as they are.
std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\r';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool ParseKind(std::string_view w, FixtureMessageKind* k) {
  static const std::pair<const char*, FixtureMessageKind> kinds[] = {
      {"public", FixtureMessageKind::kPublic}, {"private", FixtureMessageKind::kPrivate},
      {"echo", FixtureMessageKind::kEcho},     {"net", FixtureMessageKind::kNet},
      {"attach", FixtureMessageKind::kAttach}};
  for (auto& [word, kind] : kinds)
    if (w == word) {
      *k = kind;
      return true;
    }
  return false;
}

// The kind of record the current lines describe. kNone holds until the first block opens, and no
// statement goes back to it.
enum class Block { kNone, kArea, kLastUser, kBarricade };

}  // namespace

// A character's position in kKeyAlphabet is its bit number, so the one at position 3 sets the
// value 8. Lower-case letters count as upper case and repeats change nothing. On failure *keys
// still holds the bits found before the bad character.
bool KeySetFromLetters(std::string_view letters, std::uint32_t* keys) {
  *keys = 0;
  for (char c : letters) {
    char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    // strchr also matches the terminating zero, so a NUL character must be turned away first or it
    // would pass as a key just past the end of the alphabet.
    const char* p = u ? std::strchr(kKeyAlphabet, u) : nullptr;
    if (!p) return false;
    *keys |= 1u << (p - kKeyAlphabet);
  }
  return true;
}

Result<FixtureDescription> ParseFixtureDescription(std::string_view text) {
  FixtureDescription d;
  Block block = Block::kNone;
  int line_no = 0;
  for (std::string raw : SplitOn(text, '\n')) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line in the file.
    ++line_no;
    // Splitting at LF leaves the CR of a CRLF file at the end of the line; kept, it would make a
    // blank line look like a statement.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = TrimLeft(TrimLeft(raw, '\t'));
    if (line.empty() || line[0] == '#') continue;
    // The first blank ends the statement word. With no blank, sp is npos, so word becomes the
    // whole line and arg is empty.
    const std::size_t sp = line.find(' ');
    const std::string word = line.substr(0, sp);
    const std::string arg = sp == std::string::npos ? std::string() : Trim(line.substr(sp + 1));
    auto bad = [&](const std::string& why) {
      return Status::Invalid("line " + std::to_string(line_no) + ": " + why + ": " + line);
    };
    std::uint32_t n = 0;

    // These statements are tested before the block lines, so they also work in the middle of a
    // block. Except for those that set block themselves, they leave the open block as it was.
    if (word == "layout") {
      if (arg == "dos") d.layout = BbsLayout::kDos;
      else if (arg == "linux") d.layout = BbsLayout::kLinux;
      else return bad("layout is dos or linux");
    } else if (word == "form") {
      if (arg == "prm") d.form = FixtureForm::kPrm;
      else if (arg == "toml") d.form = FixtureForm::kHostToml;
      else return bad("form is prm or toml");
    } else if (word == "sysop") { d.sysop = arg;
    } else if (word == "system") { d.system = arg;
    } else if (word == "packet") { d.packet = arg;
    } else if (word == "sysdir") { d.sysdir = arg;
    } else if (word == "classfile") { d.class_file = arg;
    } else if (word == "areafile") { d.area_file = arg;
    } else if (word == "echotoss") { d.echotoss = arg;
    } else if (word == "class") {
      // The parts are separated by single blanks, so a class name cannot contain one. Two blanks
      // before the level give an empty part, which fails as a number.
      auto parts = SplitOn(arg, ' ');
      if (parts.size() < 2 || !ParseNumber(parts[1], &n) || n > 0xFFFF) return bad("class NAME LEVEL [ALIAS]");
      d.classes.push_back({static_cast<std::uint16_t>(n), parts[0], parts.size() > 2 ? parts[2] : ""});
    } else if (word == "lastuser") {
      if (!ParseNumber(arg, &n) || n > 255) return bad("lastuser NODE");
      d.last_users.push_back({static_cast<std::uint8_t>(n), {}});
      block = Block::kLastUser;
    } else if (word == "area" || word == "division") {
      FixtureArea a;
      // Taken before the push, so the first entry is 1. Areas and divisions share the one count:
      // an area after a single "division begin" is number 2.
      a.info.number = static_cast<std::uint16_t>(d.areas.size() + 1);
      if (word == "division") {
        a.write_base = false;
        // rfind with position 0 is a prefix test, and the name is what follows those five
        // characters: "begin Main" gives "Main".
        if (arg.rfind("begin", 0) == 0) {
          a.info.attributes = areaattr::kDivisionBegin;
          a.info.name = Trim(arg.substr(5));
        } else if (arg == "end") {
          a.info.attributes = areaattr::kDivisionEnd;
        } else {
          return bad("division begin NAME or division end");
        }
      } else {
        if (arg.empty()) return bad("area needs a name");
        // The name also seeds the tag and the description, which later lines may replace. No path
        // is set here; path_given stays false to show that a default is wanted.
        a.info.name = arg;
        a.info.tag = arg;
        a.info.description = arg;
        a.info.attributes = areaattr::kPublic;
      }
      // Stored before its own lines are read, so those lines edit the entry in place through
      // d.areas.back().
      d.areas.push_back(std::move(a));
      block = Block::kArea;
    } else if (word == "barricadefile") {
      d.barricades.push_back({arg, {}});
      block = Block::kBarricade;
    } else if (block == Block::kBarricade && word == "line") {
      // Cuts from line rather than using arg, which is trimmed, so extra blanks after the first
      // one survive in the barricade file. A bare "line" adds an empty line.
      d.barricades.back().lines.push_back(sp == std::string::npos ? std::string() : line.substr(sp + 1));
    } else if (block == Block::kLastUser) {
      // The text fields are handled first, and whatever is left must carry a number up to 65535. A
      // misspelt word with a text argument is therefore reported as a missing number, not as an
      // unknown line.
      LastUserRecord& r = d.last_users.back().record;
      if (word == "name") r.name = arg;
      else if (word == "alias") r.alias = arg;
      else if (word == "keys") { if (!KeySetFromLetters(arg, &r.keys)) return bad("keys are letters of 12345678A-X"); }
      else if (!ParseNumber(arg, &n) || n > 0xFFFF) return bad("a number is needed");
      else if (word == "level") r.access_level = static_cast<std::uint16_t>(n);
      else if (word == "slot") r.last_read_slot = static_cast<std::uint16_t>(n);
      else if (word == "minutes") r.minutes_remaining = static_cast<std::uint16_t>(n);
      else if (word == "word") r.session_word = static_cast<std::uint16_t>(n);
      else return bad("unknown lastuser line");
    } else if (block == Block::kArea) {
      // These references stay valid for the whole branch, since nothing below adds to d.areas.
      FixtureArea& a = d.areas.back();
      AreaInfo& i = a.info;
      if (word == "access") i.access = arg;
      else if (word == "path") { i.path = arg; a.path_given = true; }
      else if (word == "tag") i.tag = arg;
      else if (word == "desc") i.description = arg;
      else if (word == "origin") i.origin = arg;
      else if (word == "barricade") i.barricade = arg;
      else if (word == "nobase") a.write_base = false;
      else if (word == "override") {
        std::size_t s2 = arg.find(' ');
        if (s2 == std::string::npos || !ParseNumber(arg.substr(0, s2), &n)) return bad("override CODE TEXT");
        // The code ends at the first blank and the rest is the text: "override 0x194 Normal/1A"
        // stores code 404 with "Normal/1A".
        i.overrides.push_back({n, Trim(arg.substr(s2 + 1))});
      } else if (word == "attr") {
        // An attr line replaces the earlier attributes, including the default public bit, so "attr
        // echo" leaves the area without public. The division bits are kept, because they are what
        // marks the entry as a division.
        std::uint16_t keep = i.attributes & (areaattr::kDivisionBegin | areaattr::kDivisionEnd);
        i.attributes = keep;
        for (const std::string& w : SplitOn(arg, ' ')) {
          if (w.empty()) continue;
          bool found = false;
          for (const Attr& at : kAttrs)
            if (w == at.word) { i.attributes |= at.bit; found = true; }
          // A number is combined with the words on the same line, not used in their place. A value
          // above 0xFFFF is refused as an unknown attribute.
          if (!found && ParseNumber(w, &n) && n <= 0xFFFF) { i.attributes |= static_cast<std::uint16_t>(n); found = true; }
          if (!found) return bad("unknown attribute " + w);
        }
      } else if (word == "address") {
        i.address = ParseNetAddress(arg);
      } else if (word == "type") {
        if (arg == "squish") i.base_type = 0;
        else if (arg == "msg") i.base_type = kBaseTypeMsg;
        else if (ParseNumber(arg, &n) && n <= 0xFFFF) i.base_type = static_cast<std::uint16_t>(n);
        else return bad("type squish, msg or a number");
      } else if (word == "message" || word == "messages") {
        std::size_t s2 = arg.find(' ');
        // Only the first blank splits the argument, so names and subjects in the rest may contain
        // blanks.
        std::string first = arg.substr(0, s2), rest = s2 == std::string::npos ? "" : arg.substr(s2 + 1);
        FixtureMessage m;
        if (word == "messages") {
          std::string kind_word = Trim(rest);
          if (!ParseNumber(first, &n) || n > 10000 || !ParseKind(kind_word, &m.kind)) return bad("messages COUNT KIND");
          // The generated messages are numbered from 1, and a count of 0 adds none. Their text
          // uses the area name as it stands when this line is read.
          for (std::uint32_t k = 1; k <= n; ++k) {
            FixtureMessage g;
            g.kind = m.kind;
            g.from = "Fixture Writer";
            g.to = m.kind == FixtureMessageKind::kPublic || m.kind == FixtureMessageKind::kEcho ? "All" : "The Sysop";
            g.subject = kind_word + " message " + std::to_string(k);
            g.text = "This is generated message " + std::to_string(k) + " of " + i.name + ".";
            g.dest = {1, 1, 1, 0};
            a.messages.push_back(g);
          }
        } else {
          if (!ParseKind(first, &m.kind)) return bad("message KIND FROM|TO|SUBJECT|TEXT");
          // The text cannot contain a '|', since that would start the address field. For "net
          // Ann|Bob|Hi|One\nTwo|1:1/2" the kind is net, the text is One and Two parted by a
          // carriage return, and the last field becomes dest.
          auto f = SplitOn(rest, '|');
          if (f.size() < 4) return bad("message KIND FROM|TO|SUBJECT|TEXT");
          m.from = f[0];
          m.to = f[1];
          m.subject = f[2];
          m.text = Unescape(f[3]);
          if (f.size() > 4) m.dest = ParseNetAddress(f[4]);
          a.messages.push_back(m);
        }
      } else {
        return bad("unknown area line");
      }
    } else {
      // Also reached by a block line that comes before its block, such as "name" at the top, and
      // by a word other than "line" in a barricade block.
      return bad("unknown statement");
    }
  }
  return d;
}

const char* FixtureFormatHelp() {
  // Kept by hand, so a change to the statements above must be repeated here. In a raw string the
  // backslashes of the DOS paths need no doubling.
  return R"(Usage: plim-fixture DESCRIPTION_FILE OUTPUT_DIR

Writes a Maximus-format BBS described by DESCRIPTION_FILE under OUTPUT_DIR: max.prm,
the area index and data files, the class file, last-user files, barricade files and the
areas' message bases. In the DOS layout OUTPUT_DIR is drive C: (sysdir C:\MAX\ is
OUTPUT_DIR/MAX); OUTPUT_DIR/fixture.ini holds the door settings that find it.

Description: one statement per line; '#' starts a comment line.
  layout dos|linux          file layout (default dos)
  form prm|toml             max.prm (default) or the TOML configuration of the current
                            Linux release (config/*.toml, run/tmp/ng_marea.*, node
                            directories run/node/NN/lastus.bbs, drop files in
                            run/tmp/nodeNN/); always the Linux layout
  sysop NAME  system NAME  packet NAME
  sysdir DOORPATH           the BBS's system directory (dos default C:\MAX\;
                            linux default: OUTPUT_DIR itself)
  classfile BASE            class file base (default Access)
  areafile BASE             area file base (default Marea)
  echotoss NAME             echo-toss log field (default EchoToss.Log)
  class NAME LEVEL [ALIAS]  an access class, in file order
  lastuser NODE             a last-user record; lines after it:
    name TEXT | alias TEXT | level N | keys LETTERS | slot N | minutes N | word N
  area NAME                 a message area (areas and divisions numbered from 1); lines:
    access TEXT             e.g. Normal/1A!C
    override CODE TEXT      an override entry (0x194, 0x195, 0x1A5 replace access)
    path DOORPATH           default Msg\NAME (Squish) or Msg\NAME\ (*.MSG)
    tag TEXT | desc TEXT | origin TEXT | barricade DOORPATH | address Z:N/F.P | nobase
                            (the tag is NAME unless given; a bare "tag": none)
    attr WORDS              private public net echo conference anonymous realname
                            alias readonly attach, or a number
    type squish|msg|N
    message KIND FROM|TO|SUBJECT|TEXT[|DEST]   KIND: public private echo net attach
    messages COUNT KIND     COUNT generated messages
  division begin NAME | division end           a MsgDivision entry
  barricadefile DOORPATH    a barricade file; lines after it: line TEXT
)";
}

}  // namespace plim
