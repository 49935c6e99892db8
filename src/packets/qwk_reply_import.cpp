#include "packets/qwk_reply_import.h"

#include "common/net_address.h"
#include "common/strings.h"
#include "packets/qwk_reply_format.h"
#include "platform/file.h"

namespace plim {

namespace {

constexpr const char kPidLine[] = "\x01PID: Plim 2.00";

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

std::string Which(const QwkReplyReader::Reply& r, const std::string& where) {
  return "reply " + std::to_string(r.index) + " to " + where;
}

// Carries out a control message; false when the message is none and is to be posted.
bool ControlMessage(const QwkReplyHeader& h, std::uint16_t conference, ReplyImportContext& ctx) {
  if (!Contains(UpperCase(h.to), "QWKMAIL")) return false;
  const std::string subject = UpperCase(h.subject);
  const bool add = Contains(subject, "ADD"), drop = Contains(subject, "DROP");
  if (!add && !drop) return false;
  const std::string tag = PresentedTagOf(ctx.AreaRecord(conference));
  if (add) {
    if (ctx.CallerMayUse(conference)) {
      ctx.settings.SetTagged(conference, true);
      ctx.reporter.Tell("Area " + tag + " added to your areas");
      ctx.reporter.log().LogLine("QWKMAIL: added area " + tag);
    } else {
      ctx.reporter.Tell("Area " + tag + " not added: no access");
      ctx.reporter.log().LogLine("QWKMAIL: ADD refused for area " + tag + ": no access");
    }
  }
  if (drop) {
    ctx.settings.SetTagged(conference, false);
    ctx.reporter.Tell("Area " + tag + " dropped from your areas");
    ctx.reporter.log().LogLine("QWKMAIL: dropped area " + tag);
  }
  return true;
}

void PostReply(const QwkReplyReader& reader, const QwkReplyReader::Reply& r, ReplyImportContext& ctx) {
  const QwkReplyHeader& h = r.header;
  const std::int32_t conference = h.conference;
  if (conference < 1 || conference > ctx.bbs.areas.AreaCount()) {
    ctx.reporter.log().LogLine("Error  converting  Board  number");
    ctx.reporter.log().LogLine("Base Number was " + Trim(h.conference_field));
    ctx.reporter.Refused(Which(r, "conference " + Trim(h.conference_field)), ReplyRefusal::kUnknownConference);
    return;
  }
  const auto area_number = static_cast<std::uint16_t>(conference);
  if (ControlMessage(h, area_number, ctx)) return;

  const AreaInfo info = ctx.AreaRecord(area_number);
  const std::string tag = PresentedTagOf(info);
  const std::string which = Which(r, tag.empty() ? "conference " + std::to_string(conference) : tag);
  if (info.IsDivision()) return ctx.reporter.Refused(which, ReplyRefusal::kDivision);
  if (!ctx.CallerMayUse(area_number)) return ctx.reporter.Refused(which, ReplyRefusal::kNoAccess);
  if (info.IsReadOnly()) return ctx.reporter.Refused(which, ReplyRefusal::kReadOnly);

  ctx.area.OpenArea(static_cast<std::int16_t>(area_number));
  MessageBase* base = ctx.area.base();
  if (base == nullptr) return ctx.reporter.Refused(which, ReplyRefusal::kStoreFailed, "no message base");
  base->StartNewMsg();
  base->SetLocal(true);
  const bool echo = info.IsEchoMail();
  if (echo) {
    base->SetMailType(MailType::kEchomail);
    base->SetExportPending(true);
    base->SetReplyTo(h.reference);
    base->SetOrig(info.address);
  } else {
    base->SetMailType(MailType::kLocal);
  }
  const bool privileged = ctx.caller.privileged;
  const bool at_private = !h.to.empty() && h.to[0] == '@';
  if (at_private || (h.IsPrivate() && info.AllowsPrivate(privileged))) {
    base->SetPrivate(true);
    base->SetKillSent(false);
    base->SetReceived(false);
    base->SetLocal(true);
  } else {
    base->SetPrivate(false);
  }
  std::string from;
  if (ReplyFrom(info, ctx.settings, privileged, echo || info.IsNetMail(), &from)) base->SetFrom(from);
  base->SetTo(Trim(h.to).substr(0, 35));
  base->SetSubj(Trim(h.subject));
  base->SetDate(h.date);
  base->SetTime(h.time);
  if (echo) {
    base->WriteLine(kPidLine);
    base->WriteLine("\x01MSGID: " + AddrToText(info.address) + " " + ctx.NextSerial(AddrToText(info.address)));
  }
  base->WriteString(CleanReplyText(reader.Text(r)));
  base->WriteChar('\r');
  const std::uint16_t code = base->WriteMsg();
  if (code != 0) return ctx.reporter.Refused(which, ReplyRefusal::kStoreFailed, "code " + std::to_string(code));
  if (echo) ctx.area.LogEchoTag();
  ctx.reporter.Posted(tag);
}

}  // namespace

void ImportQwkMessages(const Bytes& msg_file, ReplyImportContext& ctx) {
  QwkReplyReader reader(msg_file);
  if (reader.IsEmptyFile()) {
    ctx.reporter.PacketProblem("The reply packet holds no messages.", "QWK reply message file is empty");
    return;
  }
  QwkReplyReader::Reply r;
  for (bool more = true; more && !ctx.Interrupted();) {
    switch (reader.Next(&r)) {
      case QwkReplyReader::Step::kEnd:
        more = false;
        break;
      case QwkReplyReader::Step::kBadBlockCount:
        ctx.reporter.Refused("reply " + std::to_string(r.index) + " and any after it", ReplyRefusal::kDamaged,
                             "block count is not a number of blocks; the import stops here");
        more = false;
        break;
      case QwkReplyReader::Step::kPastEnd:
        ctx.reporter.Refused("reply " + std::to_string(r.index), ReplyRefusal::kDamaged,
                             "its " + std::to_string(r.header.blocks) + " blocks run past the end of the file");
        more = false;
        break;
      case QwkReplyReader::Step::kReply:
        PostReply(reader, r, ctx);
        break;
    }
  }
  if (MessageBase* base = ctx.area.base()) (void)base->CloseMsgBase();
}

void ImportQwkReply(ReplyUploadJob& job, ReplyImportContext& ctx) {
  DoorIo& io = job.io;
  io.ClearScreen();
  io.OutLine();
  io.OutLine();
  io.OutLine("Upload your REP File now.");
  UploadDirectory dir;
  std::string archive;
  if (!ReceiveAndUnpack(job, ReplyKind::kQwk, "REP", "I can't find Uploaded REP file !!!", "", &dir, &archive)) return;
  std::optional<std::string> msg = FindReplyFile(dir.unpacked, job.packet_name, "MSG");
  Result<Bytes> bytes = msg ? ReadWholeFile(*msg) : Result<Bytes>(Status::NotFound("no message file"));
  if (!bytes.ok()) ctx.reporter.PacketProblem("No message file in package!!", "Can't find uploaded message !!");
  else ImportQwkMessages(*bytes, ctx);
  // Kept and logged before the key is asked for: a hang-up at the prompt ends the door.
  FinishUpload(job, ctx.reporter, dir, archive);
  if (!ctx.interrupted()) io.PressAnyKey();
}

}  // namespace plim
