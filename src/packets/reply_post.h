// The one posting path of both reply importers. An importer reads a reply from its packet
// into a ReplyDraft (what the caller wrote, in the packet's terms) and hands it over; the
// poster decides everything the BBS decides when it stores a message: the area checks, the
// author by the area's style, private or public, the addresses, the kludges, the end of an
// echomail text, the store itself, the echo-toss log, and what the caller and the log are
// told about it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bbsdata/area_info.h"
#include "common/net_address.h"
#include "packets/reply_context.h"

namespace plim {

enum class ReplyFormat { kQwk, kBlueWave };

struct ReplyDraft {
  ReplyFormat format = ReplyFormat::kQwk;
  std::uint16_t area = 0;          // the BBS area number
  std::string which;               // names the reply for the caller and the log
  std::string to, subject;         // as the packet holds them
  std::string date, time;          // MM-DD-YY and HH:MM or HH:MM:SS
  bool private_always = false;     // private whatever the area allows (a QWK To of "@...")
  bool private_asked = false;      // private where the area allows private mail
  bool has_reply_to = false;       // the packet says which message it answers
  std::uint32_t reply_to = 0;      // that message's number in the area
  bool netmail = false;            // the reader wrote it as netmail
  NetAddress dest;                 // the netmail destination the reply names
  bool crash = false, kill_sent = false, hold = false, immediate = false;
  bool internet = false;           // to an Internet address through the gateway
  std::string internet_address;
  std::string text;                // the caller's text, lines ended by CR
  std::string closing_line;        // a last line after the text (BlueWave); empty for none
  bool final_cr = true;            // one more CR after everything
};

// The checks every reply passes before anything of it is read: the area is a message
// area, the caller may use it, it is not read-only. On false the reply was reported as
// not posted. `info` receives the area record.
bool CheckReplyArea(std::uint16_t area, const std::string& which, ReplyImportContext& ctx, AreaInfo* info);

// Stores the draft into its area (`info` from CheckReplyArea) and reports the result;
// true when it was stored.
bool PostReply(const ReplyDraft& draft, const AreaInfo& info, ReplyImportContext& ctx);

}  // namespace plim
