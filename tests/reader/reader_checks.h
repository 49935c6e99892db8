// What a real reader must show of the bases, and what a posted reply must hold, as texts
// of differences ("" when there are none) so that a failing check says exactly what
// differs.
#pragma once

#include <string>
#include <vector>

#include "reader/base_messages.h"
#include "reader/multimail_screens.h"

namespace plim::test {

// kQwk: a plain QWK packet (the caller's Extended QWK switch off); kQwke: a QWK packet with
// the QWKE files, the door's default.
enum class PacketFormat { kQwk, kQwke, kBlueWave };

struct Viewer {
  std::string name;
  std::string alias;
  bool privileged = false;  // the sysop: every private message is his to read
};

// The letters of `area` a packet for `viewer` holds, as a reader shows them: a private
// message only when it is from or to the viewer (name or alias, case ignored) or he is
// privileged; From, To and Subject as wide as the format's header keeps them (QWK 25
// characters; BlueWave 35, 35 and 71; QWKE whole); the text without kludges and SEEN-BY
// lines; a plain QWK netmail text begins with "From: <sender's address>" and a blank line;
// MultiMail shows the sender of a BlueWave netmail letter as "<name> @ <zone:net/node>",
// of a QWKE one as "<name> @ <address>", as the packet gives it.
std::vector<ReaderLetter> ExpectedLetters(const BaseArea& area, const Viewer& viewer, PacketFormat format);

// The letters of `got` against `expected`, matched in order by subject: each missing,
// unexpected or differing letter, field by field (texts: the first line that differs).
std::string LetterDifferences(const std::vector<ReaderLetter>& expected,
                              const std::vector<ReaderLetter>& got);

// The differences of text `got` from `expected`: the first differing line, or the lines
// one has more.
std::string TextDifference(const std::vector<std::string>& expected, const std::vector<std::string>& got);

// A reply as the BBS itself posts it.
struct ExpectedPost {
  std::string what;  // for the messages: "echomail reply" ...
  std::string from, to, subject;
  bool is_private = false;
  std::vector<std::string> body;  // the text the caller wrote, first lines of the message
  // Echomail: one tear line, then the origin line as the last line.
  std::string origin_line;
  // Netmail and echomail: the MSGID's address (also the header's origin) and a PID.
  std::string msgid_address;
  NetAddress dest;             // netmail: the destination, with its INTL and TOPT kludges
  std::uint32_t reply_to = 0;  // the message answered, 0 for a new one
  std::string reply_msgid;     // its MSGID, for the REPLY kludge ("" when it has none)
  bool squish = true;          // kludges in the control information, else atop the text
};

// What differs between `post` and the posted `got`.
std::string PostDifferences(const ExpectedPost& post, const BaseMessage& got);

}  // namespace plim::test
