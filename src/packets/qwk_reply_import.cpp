#include "packets/qwk_reply_import.h"

#include "common/net_address.h"
#include "common/strings.h"
#include "packets/qwk_reply_format.h"
#include "packets/reply_post.h"
#include "packets/seen_replies.h"
#include "platform/file.h"

namespace plim {

namespace {

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

std::string_view AsText(const Bytes& b) { return std::string_view(reinterpret_cast<const char*>(b.data()), b.size()); }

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

// The text without the padding of its last block: trailing blanks and NULs go.
std::string WithoutPadding(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// A netmail reply's destination, given as its first text line "To: zone:net/node[.point]",
// as the BBS's own upload reads it: the line and the blank lines after it are removed.
std::optional<NetAddress> TakeNetmailAddress(std::string* text) {
  const std::size_t end = text->find('\r');
  const std::string line = Trim(text->substr(0, end));
  if (line.size() < 3 || UpperCase(line.substr(0, 3)) != "TO:") return std::nullopt;
  NetAddress a;
  if (!ParseNetAddress(Trim(line.substr(3)), &a)) return std::nullopt;
  std::size_t next = end == std::string::npos ? text->size() : end + 1;
  for (;;) {
    const std::size_t cr = text->find('\r', next);
    if (cr == std::string::npos || !Trim(text->substr(next, cr - next)).empty()) break;
    next = cr + 1;
  }
  text->erase(0, next);
  return a;
}

void PostQwkReply(const QwkReplyReader& reader, const QwkReplyReader::Reply& r, ReplyImportContext& ctx) {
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

  const std::string tag = PresentedTagOf(ctx.AreaRecord(area_number));
  ReplyDraft d;
  d.area = area_number;
  d.which = Which(r, tag.empty() ? "conference " + std::to_string(conference) : tag);
  AreaInfo info;
  if (!CheckReplyArea(area_number, d.which, ctx, &info)) return;
  bool too_long = false;
  std::string text = reader.Text(r, kMaxReplyTextBytes, &too_long);
  if (too_long) {
    ctx.reporter.Refused(d.which, ReplyRefusal::kTooLong, std::to_string(r.text_blocks) + " text blocks");
    return;
  }
  d.digest = ReplyDigest().Field("QWK").Field(AsText(r.header_bytes)).Field(text).value();
  d.to = h.to;
  d.subject = h.subject;
  d.date = h.date;
  d.time = h.time;
  d.private_always = !h.to.empty() && h.to[0] == '@';
  d.private_asked = h.IsPrivate();
  d.reply_to = h.reference;
  d.text = WithoutPadding(std::move(text));
  if (info.IsNetMail()) d.dest = TakeNetmailAddress(&d.text);
  (void)PostReply(d, info, ctx);
}

}  // namespace

void ImportQwkMessages(const ReplySource& msg_file, ReplyImportContext& ctx) {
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
        PostQwkReply(reader, r, ctx);
        break;
    }
  }
  ctx.CloseBases();
}

void ImportQwkReply(ReplyUploadJob& job, ReplyImportContext& ctx) {
  CallerOutput& io = job.view.out;
  io.ClearScreen();
  io.OutLine();
  io.OutLine();
  io.OutLine("Upload your REP File now.");
  UploadDirectory dir;
  std::string archive;
  if (!ReceiveAndUnpack(job, ReplyKind::kQwk, "REP", "I can't find Uploaded REP file !!!", "", &dir, &archive)) return;
  std::optional<std::string> msg = FindReplyFile(dir.unpacked, job.packet_name, "MSG");
  Result<FileReplySource> bytes = msg ? FileReplySource::Open(*msg) : Result<FileReplySource>(Status::NotFound("no message file"));
  if (!bytes.ok()) ctx.reporter.PacketProblem("No message file in package!!", "Can't find uploaded message !!");
  else ImportQwkMessages(*bytes, ctx);
  // Kept and logged before the key is asked for: a hang-up at the prompt ends the door.
  FinishUpload(job, ctx.reporter, dir, archive);
  if (!ctx.interrupted()) job.view.PressAnyKey();
}

}  // namespace plim
