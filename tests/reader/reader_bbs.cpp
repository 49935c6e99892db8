/*
 * Builds the test BBS description from a raw-string template, replacing the tokens in braces in a
 * fresh copy on each call. The tokens stand for bytes that need escapes, which a raw string does
 * not interpret, for the form and system name, and for the long generated text. The order of the
 * area and division lines gives the numbers in reader_area, so moving one means changing those
 * constants too. In message lines '|' separates the fields, so a filled-in value must hold neither
 * a '|' nor a real newline.
 */
#include "reader/reader_bbs.h"

#include <cstdio>

namespace plim::test {

namespace {

// CP437: e acute 82, e circumflex 88, u circumflex 96, u acute A3, n tilde A4, u umlaut 81,
// sharp s E1; the double box ╔═╗ ║ ╚╝ C9 CD BB BA C8 BC.
constexpr const char kCp437Name[] =
    "Jos\x82 N\xa3\xa4"
    "ez";
// The literal is split after \xe1 because the next letter, e, is a hex digit and would join the
// escape; the n after \x81 is not, so that part stays whole.
constexpr const char kCp437Subject[] =
    "Gr\x81\xe1"
    "e aus M\x81nchen";
// Each break is a backslash and an n, two characters, just as \n is in the raw template. The three
// box lines are six columns wide each.
constexpr const char kCp437Text[] =
    "Caf\x82 cr\x88"
    "me br\x96l\x82"
    "e, se\xa4or.\\n"
    "\xc9\xcd\xcd\xcd\xcd\xbb\\n"
    "\xba"
    " ok \xba\\n"
    "\xc8\xcd\xcd\xcd\xcd\xbc";

// About 70 KB of text in lines short enough that neither a packet writer nor the reader
// wraps them.
std::string SeventyKilobytes() {
  std::string text;
  // Each line has 67 characters, so 1050 of them give 70350, and 1049 breaks of one character
  // bring the message to 71399.
  for (int i = 1; i <= 1050; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "Line %04d of the seventy kilobyte message: a quick brown fox jumps.",
                  i);
    // Breaks go between lines only, so the text has no empty line at its end.
    if (i > 1) text += "\\n";
    text += line;
  }
  return text;
}

// The description, with {FORM}, {SYSTEM}, {SOH} (the kludge byte), {CP437_NAME},
// {CP437_SUBJECT}, {CP437_TEXT} and {BIG} filled in by ReaderBbsDescription.
constexpr const char kDescription[] = R"({FORM}
sysop Sam Sysop
system {SYSTEM}
packet MUFFIN
class Twit 0
class Normal 10
class Sysop 100
area Local
  access Normal
  desc Local chatter
  attr public private
  address 1:234/56
  message public Konstantin Alexandrovich Petrovskiy|Annelise Charlotte von Hohenzollern|A sixty character subject about packets, readers and doors!!|Long names and a long subject.\nSecond line.
  message public {CP437_NAME}|All|{CP437_SUBJECT}|{CP437_TEXT}
  message private Ann Other|Bob Other|Between us|Not for Jim.
  message private Sam Sysop|Jim Caller|Your account|Only you can read this one.
  message private Jim Caller|Sam Sysop|My question|Jim asks the sysop privately.
  message public Sam Sysop|Jimbo|To the alias|Personal mail by alias.
  message public Big Writer|All|Seventy kilobytes|{BIG}
area Muffin
  access Normal
  tag MUFFIN
  desc Muffin echo
  attr public echo
  address 1:234/56
  message echo Ann Echo|Jim Caller|About SEEN-BY lines|Tossers add SEEN-BY lines after the origin.\nThis line mentions SEEN-BY: in the middle of the text.\nAnd the text goes on after it.
# As a tosser stores a message from afar: its MSGID in the text, the echomail control lines
# after the origin line.
  message public Far Away|All|Tossed from afar|{SOH}MSGID: 1:234/99 5f00abcd\nA message as the tosser stored it.\n\n--- FarTosser 1.0\n * Origin: Far away (1:234/99)\nSEEN-BY: 234/56 99\n{SOH}PATH: 234/99
  messages 2 echo
area TechOne
  access Normal
  type msg
  tag MUFFIN_TECHNICAL_TALK_ONE
  desc Technical talk one
  attr public echo
  address 1:234/56
  message echo Konstantin Alexandrovich Petrovskiy|All|Re: The long and winding road of offline mail readers in the year 2026!|Seventy-one characters of subject.
area TechTwo
  access Normal
  type msg
  tag MUFFIN_TECHNICAL_TALK_TWO
  desc Technical talk two
  attr public echo
  address 1:234/56
  messages 1 echo
area Netmail
  access Normal
  type msg
  desc Netmail
  attr private net
  address 1:234/56
  message net Ned Netter|Jim Caller|Netmail for you|Hello Jim, from far away.|1:234/56
  message net Ned Netter|Bob Other|Not for Jim|Private netmail.|1:234/58
area Aliases
  access Normal
  desc Alias chatter
  attr public alias
  address 1:234/56
  message public Jimbo|All|Alias area|Here we use aliases.
area RealNames
  access Normal
  desc Real names only
  attr public realname
  address 1:234/56
  message public Jim Caller|All|Real name area|Here we use real names.
area Announce
  access Normal
  desc Announcements
  attr public readonly
  messages 2 public
division begin Private
area Letters
  access Normal
  desc Private letters only
  attr private
  address 1:234/56
  message private Sam Sysop|Jim Caller|Private note|Only you can read this one.
  message private Ann Other|Bob Other|Also not for Jim|Between Ann and Bob.
division end
area Sysop
  access Sysop
  desc Sysop only
  messages 1 public
lastuser 1
  name Jim Caller
  alias Jimbo
  level 10
  minutes 60
lastuser 2
  name Sam Sysop
  level 100
  minutes 60
)";

// Replaces every occurrence of token in place. The search goes on behind the inserted value, so a
// value containing its own token is not expanded again. The token must not be empty, or the loop
// would never end.
void Fill(std::string& text, const std::string& token, const std::string& value) {
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
}

}  // namespace

std::string ReaderBbsDescription(bool toml) {
  std::string d = kDescription;
  // Only this first line differs between the two forms, so areas, messages and callers are the
  // same in both.
  Fill(d, "{FORM}", toml ? "form toml" : "layout dos");
  Fill(d, "{SYSTEM}", kReaderSystemName);
  // Fills two places, the MSGID and the PATH line of the message from afar.
  Fill(d, "{SOH}", "\x01");
  Fill(d, "{CP437_NAME}", kCp437Name);
  Fill(d, "{CP437_SUBJECT}", kCp437Subject);
  Fill(d, "{CP437_TEXT}", kCp437Text);
  // Filled last, so the other searches do not run over the 70 KB.
  Fill(d, "{BIG}", SeventyKilobytes());
  return d;
}

}  // namespace plim::test
