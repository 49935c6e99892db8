/*
 * Turns a ReplyDraft into a stored message. CheckReplyArea fills the area record that PostReply
 * then relies on. PostReply settles the addresses, gets the base, looks up the answered message,
 * and only then starts the new one: attributes and header fields, kludge lines, text, and WriteMsg
 * last. Refusals go to the caller and the log through ctx.reporter, and the reply's digest is
 * recorded only after a successful write, so a reply that failed can be sent again.
 */
#include "packets/reply_post.h"

#include "bbsdata/net_address_text.h"
#include "common/charset_kludge.h"
#include "common/strings.h"

namespace plim {

namespace {

constexpr std::size_t kMaxOriginLine = 79;

bool IsTearLine(std::string_view line) {
  // The second test is a prefix match including the blank, so "--- Reader" is a tear line while
  // "----" and "---x" are not.
  return line == "---" || line.rfind("--- ", 0) == 0;
}

// The message it answers, when the area holds it: its number and MSGID (maybe empty).
struct Original {
  bool found = false;
  std::string msgid;
};

Original FindOriginal(MessageBase& base, std::uint32_t number) {
  Original o;
  // With no number, or a number the base cannot read, `found` stays false and the new message gets
  // neither a reply link nor a REPLY kludge.
  if (number == 0 || !base.ReadHeaderOf(number)) return o;
  o.found = true;
  o.msgid = base.GetKludge("MSGID");
  return o;
}

}  // namespace

NetAddress PostingAddress(const AreaInfo& info, const NetAddress& door) {
  NetAddress a = info.address;
  // Net and node decide, whatever the zone: 2:0/0 also gives the door's whole address. With a door
  // in zone 2, an area address of 0:5/7 becomes 2:5/7.
  if (a.net == 0 && a.node == 0) return door;
  if (a.zone == 0) a.zone = door.zone;
  return a;
}

std::string OriginLine(const std::string& text, const NetAddress& address) {
  const std::string tail = " (" + AddrToText(address) + ")";
  const std::string head = " * Origin: ";
  // The head takes 11 characters; an address text of 5 makes a tail of 8, which leaves 60 for the
  // text. The comparison keeps the unsigned subtraction from wrapping when the address alone fills
  // the line.
  const std::size_t room =
      kMaxOriginLine > head.size() + tail.size() ? kMaxOriginLine - head.size() - tail.size() : 0;
  return head + TrimRight(Trim(text).substr(0, room)) + tail;
}

bool EndsWithTearLine(const std::string& text) {
  std::size_t end = text.size();
  for (;;) {
    // Walks back one line at a time. In "Hi\r--- X\r\r" the first two passes find empty lines and
    // the third finds "--- X". At `end` 0 the search is skipped, because end - 1 would wrap round.
    const std::size_t cr = end == 0 ? std::string::npos : text.rfind('\r', end - 1);
    const std::size_t start = cr == std::string::npos ? 0 : cr + 1;
    const std::string line = TrimRight(text.substr(start, end - start));
    if (!line.empty()) return IsTearLine(line);
    if (cr == std::string::npos) return false;
    end = cr;
  }
}

bool CheckReplyArea(std::uint16_t area, const std::string& which, ReplyImportContext& ctx, AreaInfo* info) {
  *info = ctx.AreaRecord(area);
  // The order decides which reason is reported when several apply: a division first, then missing
  // access, then read-only. `info` is filled in even when the answer is false.
  if (info->IsDivision()) {
    ctx.reporter.Refused(which, ReplyRefusal::kDivision);
    return false;
  }
  if (!ctx.CallerMayUse(area)) {
    ctx.reporter.Refused(which, ReplyRefusal::kNoAccess);
    return false;
  }
  if (info->IsReadOnly()) {
    ctx.reporter.Refused(which, ReplyRefusal::kReadOnly);
    return false;
  }
  return true;
}

bool PostReply(const ReplyDraft& d, const AreaInfo& info, ReplyImportContext& ctx) {
  const bool echo = info.IsEchoMail();
  const bool net = info.IsNetMail();
  const std::string tag = PresentedTagOf(info);
  // Returns true because the message is already in its base. A digest of 0, or no record of seen
  // replies, turns the test off.
  if (d.digest != 0 && ctx.seen != nullptr && ctx.seen->Contains(d.digest)) {
    ctx.reporter.AlreadyPosted(d.which);
    return true;
  }
  NetAddress orig = PostingAddress(info, ctx.door_address);
  std::optional<NetAddress> dest = d.dest;
  // The gateway's pair replaces both addresses, so the draft's own `dest` is ignored. The real
  // recipient travels as a "To:" line at the top of the text.
  if (d.internet) {
    orig = ParseNetAddress(ctx.gateway.uucp_address);
    dest = ParseNetAddress(ctx.gateway.uucp_gate);
  }
  // Also guards the dereference of `dest` in the netmail branch further down; keep it ahead of
  // that.
  if (net && (!dest || (dest->net == 0 && dest->node == 0))) {
    ctx.reporter.Refused(d.which, ReplyRefusal::kNoDestination);
    return false;
  }
  MessageBase* base = ctx.BaseFor(d.area);
  if (base == nullptr) {
    ctx.reporter.Refused(d.which, ReplyRefusal::kStoreFailed, "no message base");
    return false;
  }
  // Must stay before StartNewMsg, since the lookup reads another message through the same base
  // object that then builds the new one.
  const Original original = FindOriginal(*base, d.reply_to);

  base->StartNewMsg();
  base->SetLocal(true);
  base->SetMailType(net ? MailType::kNetmail : echo ? MailType::kEchomail : MailType::kLocal);
  if (echo || net) {
    base->SetExportPending(true);
    base->SetOrig(orig);
  }
  if (original.found) base->SetReplyTo(d.reply_to);
  base->SetPrivate(d.private_always || (d.private_asked && info.AllowsPrivate(ctx.caller.privileged)));
  base->SetReceived(false);
  base->SetKillSent(net && d.kill_sent);
  if (net) {
    base->SetCrash(d.crash);
    base->SetDest(*dest);
  }
  base->SetFrom(ReplyFrom(info, ctx.settings));
  base->SetTo(d.internet ? std::string("UUCP") : Trim(d.to).substr(0, 35));
  base->SetSubj(Trim(d.subject));
  base->SetDate(d.date);
  base->SetTime(d.time);
  if (echo || net) {
    // A hex escape swallows every hex digit after it. M, R and P end "\x01" here, but a kludge
    // name beginning with A to F would need its literal split.
    base->WriteKludgeLine("\x01MSGID: " + AddrToText(orig) + " " + ctx.NextSerial(AddrToText(orig)));
    if (!original.msgid.empty()) base->WriteKludgeLine("\x01REPLY: " + original.msgid);
    base->WriteKludgeLine(std::string("\x01PID: ") + kDoorProduct);
    // The texts the door posts are CP437; echomail says so to the systems it reaches.
    if (echo) base->WriteKludgeLine(DoorCharsetKludgeLine());
  } else if (!original.msgid.empty()) {
    base->WriteKludgeLine("\x01REPLY: " + original.msgid);
  }

  std::string text = d.internet ? "To: " + d.internet_address + "\r\r" : std::string();
  text += CleanReplyText(d.text);
  // Gives the closing, tear or origin line a line of its own even when the caller's text lacks a
  // final CR.
  if (!text.empty() && text.back() != '\r') text += '\r';
  const bool has_tear = EndsWithTearLine(text);
  if (echo) {
    // The tear line has to stand directly before the origin line, so in echomail `closing_line` is
    // used only when it is a tear line itself and the text does not already end with one.
    if (!has_tear)
      text += (IsTearLine(d.closing_line) ? d.closing_line : std::string("--- ") + kDoorProduct) + "\r";
    text += OriginLine(info.origin.empty() ? ctx.bbs.params.system_name : info.origin, orig) + "\r";
  } else {
    // Outside echomail a tag line is kept even after a tear line; only a second tear line is
    // dropped.
    if (!d.closing_line.empty() && !(has_tear && IsTearLine(d.closing_line))) text += d.closing_line + "\r";
    text += '\r';
  }
  base->WriteString(text);
  const std::uint16_t code = base->WriteMsg();
  if (code != 0) {
    const std::string why = base->LastErrorText();
    ctx.reporter.Refused(d.which, ReplyRefusal::kStoreFailed,
                         "code " + std::to_string(code) + (why.empty() ? "" : ": " + why));
    return false;
  }
  if (d.digest != 0 && ctx.seen != nullptr) ctx.seen->Add(d.digest);
  if (echo) {
    // The message is already stored by now, so a failure here is logged and the reply still counts
    // as posted.
    Status s = ctx.echo_toss.Add(info.tag);
    if (!s.ok()) ctx.reporter.log().LogLine("Echo-toss log not written: " + s.ToString());
  }
  ctx.reporter.Posted(tag);
  ctx.reporter.log().LogLine("Posted message on " + tag);
  return true;
}

}  // namespace plim
