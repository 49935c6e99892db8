// The one posting path of both reply importers. An importer reads a reply from its packet
// into a ReplyDraft (what the caller wrote, in the packet's terms) and hands it over; the
// poster decides what the BBS's own message entry decides when it stores a message:
//
// - the author by the area's style (ReplyFrom), never empty;
// - private where the reader asked and the area allows it (a QWK To of "@..." always);
// - the address the reply comes from: the area's, or the door's own (MainZone, mainnet,
//   mainnode) where the area's is 0:0/0; the gateway's for Internet replies;
// - echomail and netmail replies are marked for export and carry MSGID (that address and
//   a serial), REPLY (the answered message's MSGID, when it has one) and PID kludges,
//   echomail also CHRS ("CP437 2": the door's texts are CP437),
//   which a Squish base keeps in its control information and a *.MSG base at the top of
//   the text; a netmail reply needs its destination (refused without one) and gets the
//   INTL/FMPT/TOPT kludges of its addresses;
// - a reply that names the message it answers is linked to it when the area holds it;
// - an echomail text ends as the BBS ends it: a tear line (the reader's, or the door's
//   when the text has none) and " * Origin: <the area's origin text, or the system name>
//   (<address>)";
// - a reply the caller's record shows as posted before is skipped ("Already posted");
// - once stored, the reply is recorded, its echo tag logged for the tosser, and the
//   caller and the log are told.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bbsdata/area_info.h"
#include "common/net_address.h"
#include "packets/reply_context.h"

namespace plim {

// The door's product line in PID kludges and tear lines.
inline constexpr char kDoorProduct[] = "Plim 2.00";

struct ReplyDraft {
  std::uint16_t area = 0;                 // the BBS area number
  std::string which;                      // names the reply for the caller and the log
  std::string to, subject;                // as the packet holds them (trimmed here)
  std::string date, time;                 // MM-DD-YY and HH:MM or HH:MM:SS
  bool private_always = false;            // private whatever the area allows (a QWK To of "@...")
  bool private_asked = false;             // private where the area allows private mail
  std::uint32_t reply_to = 0;             // the number of the message it answers; 0 for none
  std::optional<NetAddress> dest;         // the netmail destination the reply names
  bool crash = false, kill_sent = false;  // netmail attributes
  bool internet = false;                  // to an Internet address through the gateway
  std::string internet_address;
  std::string text;          // the caller's text, lines ended by CR
  std::string closing_line;  // a line after the text (BlueWave's tear or tag line)
  std::uint64_t digest = 0;  // the reply as the packet holds it; 0: not recorded
};

// The checks every reply passes before anything of it is read: the area is a message
// area, the caller may use it, it is not read-only. On false the reply was reported as
// not posted. `info` receives the area record.
bool CheckReplyArea(std::uint16_t area, const std::string& which, ReplyImportContext& ctx, AreaInfo* info);

// Stores the draft into its area (`info` from CheckReplyArea) and reports the result. True
// when the reply is in its base: stored now, or found posted before.
bool PostReply(const ReplyDraft& draft, const AreaInfo& info, ReplyImportContext& ctx);

// The address replies of the area come from: its own, or `door` where the area's is 0:0/0
// (a zone of 0 alone takes the door's zone).
NetAddress PostingAddress(const AreaInfo& info, const NetAddress& door);

// " * Origin: <text> (<address>)", the text cut so that the line keeps to 79 characters.
std::string OriginLine(const std::string& text, const NetAddress& address);

// Whether the last line of a CR-ended text that is not blank is a tear line ("---" alone
// or followed by a blank).
bool EndsWithTearLine(const std::string& text);

}  // namespace plim
