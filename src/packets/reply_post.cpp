#include "packets/reply_post.h"

#include "bbsdata/net_address_text.h"
#include "common/strings.h"

namespace plim {

namespace {

constexpr const char kPidLine[] = "\x01PID: Plim 2.00";

}  // namespace

bool CheckReplyArea(std::uint16_t area, const std::string& which, ReplyImportContext& ctx, AreaInfo* info) {
  *info = ctx.AreaRecord(area);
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
  const bool qwk = d.format == ReplyFormat::kQwk;
  const bool echo = info.IsEchoMail();
  const bool net = info.IsNetMail() && !qwk;
  const std::string tag = PresentedTagOf(info);
  LogSink& log = ctx.reporter.log();
  MessageBase* base = ctx.BaseFor(d.area);
  if (base == nullptr) {
    ctx.reporter.Refused(d.which, ReplyRefusal::kStoreFailed, "no message base");
    return false;
  }

  const bool privileged = ctx.caller.privileged;
  base->StartNewMsg();
  base->SetLocal(true);
  if (echo || net) {
    base->SetMailType(net ? MailType::kNetmail : MailType::kEchomail);
    base->SetExportPending(true);
    if (d.has_reply_to) base->SetReplyTo(d.reply_to);
    base->SetOrig(info.address);
  } else {
    base->SetMailType(MailType::kLocal);
  }
  const bool is_private = d.private_always || (d.private_asked && info.AllowsPrivate(privileged));
  base->SetPrivate(is_private);
  if (d.private_always) {
    base->SetKillSent(false);
    base->SetReceived(false);
  }
  if (d.netmail && info.IsNetMail()) {
    if (d.crash) base->SetCrash(true);
    if (d.kill_sent) base->SetKillSent(true);
    if (d.hold) base->SetCrash(false);
    if (d.immediate) base->SetCrash(true);
    base->SetDest(d.dest);
  } else if (!qwk) {
    base->SetKillSent(false);
    base->SetReceived(false);
  }
  if (!d.internet) {
    std::string from;
    if (ReplyFrom(info, ctx.settings, privileged, qwk && (echo || info.IsNetMail()), &from)) base->SetFrom(from);
    else if (!qwk) log.LogLine("Neither REAL nor ALIAS set in area # " + std::to_string(d.area));
  }
  if (!Trim(d.to).empty()) base->SetTo(qwk ? Trim(d.to).substr(0, 35) : d.to);
  if (d.internet) {
    base->SetDest(ParseNetAddress(ctx.gateway.uucp_gate));
    base->SetOrig(ParseNetAddress(ctx.gateway.uucp_address));
    base->SetTo("UUCP");
  }
  base->SetSubj(Trim(d.subject));
  base->SetDate(d.date);
  base->SetTime(d.time);
  if (echo || net) {
    const NetAddress& a = info.address;
    const std::string address = qwk ? AddrToText(a) : AddrToTextNoPoint(a);
    base->WriteLine(kPidLine);
    base->WriteLine("\x01MSGID: " + address + " " + ctx.NextSerial(qwk ? address : ""));
  }
  if (d.internet) {
    base->WriteLine("To: " + d.internet_address);
    base->WriteLine("");
  }
  base->WriteString(CleanReplyText(d.text));
  if (!d.closing_line.empty()) base->WriteLine(d.closing_line);
  if (d.final_cr) base->WriteChar('\r');
  const std::uint16_t code = base->WriteMsg();
  if (code != 0) {
    ctx.reporter.Refused(d.which, ReplyRefusal::kStoreFailed, "code " + std::to_string(code));
    return false;
  }
  if (echo && qwk) ctx.area.LogEchoTag(info.tag);
  ctx.reporter.Posted(tag);
  if (!qwk) log.LogLine("Posted message on " + tag);
  return true;
}

}  // namespace plim
