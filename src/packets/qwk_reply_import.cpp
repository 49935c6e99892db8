#include "packets/qwk_reply_import.h"

#include "common/net_address.h"
#include "common/strings.h"
#include "packets/area_requests.h"
#include "packets/qwk_reply_format.h"
#include "packets/qwke_long_headers.h"
#include "packets/reply_post.h"
#include "packets/seen_replies.h"
#include "platform/file.h"

namespace plim {

namespace {

bool Contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

std::string_view AsText(const Bytes& b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

std::string Which(const QwkReplyReader::Reply& r, const std::string& where) {
  return "reply " + std::to_string(r.index) + " to " + where;
}

// Carries out a control message; false when the message is none and is to be posted.
bool ControlMessage(const QwkReplyHeader& h, std::uint16_t conference, ReplyImportContext& ctx) {
  if (!Contains(UpperCase(h.to), "QWKMAIL")) return false;
  const std::string subject = UpperCase(h.subject);
  const bool add = Contains(subject, "ADD"), drop = Contains(subject, "DROP");
  if (!add && !drop) return false;
  if (add) AddRequestedArea(conference, "QWKMAIL", ctx);
  if (drop) DropRequestedArea(conference, "QWKMAIL", ctx);
  return true;
}

// The text without the padding of its last block: trailing blanks and NULs go.
std::string WithoutPadding(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// Erases the text before `from` and the blank lines that follow it.
void EraseThroughBlankLines(std::string* text, std::size_t from) {
  for (;;) {
    const std::size_t cr = text->find('\r', from);
    if (cr == std::string::npos || !Trim(text->substr(from, cr - from)).empty()) break;
    from = cr + 1;
  }
  text->erase(0, from);
}

// A netmail reply's destination, given as its first text line "To: zone:net/node[.point]",
// as the BBS's own upload reads it: the line and the blank lines after it are removed.
std::optional<NetAddress> TakeNetmailAddress(std::string* text) {
  const std::size_t end = text->find('\r');
  const std::string line = Trim(text->substr(0, end));
  if (line.size() < 3 || UpperCase(line.substr(0, 3)) != "TO:") return std::nullopt;
  NetAddress a;
  if (!ParseNetAddress(Trim(line.substr(3)), &a)) return std::nullopt;
  EraseThroughBlankLines(text, end == std::string::npos ? text->size() : end + 1);
  return a;
}

// The To of a netmail reply may name its destination: "<name> @ <zone:net/node[.point]>",
// as a QWKE packet presents a netmail sender and the reader answers him. The name is
// kept; the address is the destination unless the reply names one already.
void SplitNetmailTo(std::string* to, std::optional<NetAddress>* dest) {
  const std::size_t at = to->rfind('@');
  if (at == std::string::npos || at == 0) return;
  NetAddress a;
  if (!ParseNetAddress(Trim(to->substr(at + 1)), &a)) return;
  const std::string name = Trim(to->substr(0, at));
  if (name.empty()) return;
  *to = name;
  if (!*dest) *dest = a;
}

// The whole To and Subject a QWKE reader writes at the top of the text (and a From, which
// the area's rules overrule: the caller posts under his own name), taken out of the text.
// In a netmail area, a To line that is an address is the destination, and so is the line
// "To: <address>" that may follow them.
void TakeLongHeaders(const AreaInfo& info, ReplyDraft* d) {
  QwkeReplyHeaders long_headers = TakeQwkeReplyHeaders(d->text);
  d->text = std::move(long_headers.text);
  if (long_headers.subject) d->subject = *long_headers.subject;
  if (!info.IsNetMail()) {
    if (long_headers.to) d->to = *long_headers.to;
    return;
  }
  NetAddress a;
  if (long_headers.to && ParseNetAddress(*long_headers.to, &a)) {
    // As the line "To: <address>" alone: it and the blank lines after it go.
    d->dest = a;
    EraseThroughBlankLines(&d->text, 0);
  } else {
    if (long_headers.to) d->to = *long_headers.to;
    d->dest = TakeNetmailAddress(&d->text);
  }
  SplitNetmailTo(&d->to, &d->dest);
}

void PostQwkReply(const QwkReplyReader& reader, const QwkReplyReader::Reply& r, ReplyImportContext& ctx) {
  const QwkReplyHeader& h = r.header;
  const std::int32_t conference = h.conference;
  if (conference < 1 || conference > ctx.bbs.areas.AreaCount()) {
    ctx.reporter.log().LogLine("Error  converting  Board  number");
    ctx.reporter.log().LogLine("Base Number was " + Trim(h.conference_field));
    ctx.reporter.Refused(Which(r, "conference " + Trim(h.conference_field)),
                         ReplyRefusal::kUnknownConference);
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
  TakeLongHeaders(info, &d);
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
        ctx.reporter.Refused(
            "reply " + std::to_string(r.index), ReplyRefusal::kDamaged,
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
  if (!ReceiveAndUnpack(job, ReplyKind::kQwk, "REP", "I can't find Uploaded REP file !!!", "", &dir,
                        &archive))
    return;
  std::optional<std::string> msg = FindReplyFile(job.unpack.fs, dir.unpacked, job.packet_name, "MSG");
  Result<FileReplySource> bytes = msg ? FileReplySource::Open(job.unpack.fs, *msg)
                                      : Result<FileReplySource>(Status::NotFound("no message file"));
  const bool had_messages = bytes.ok();
  if (had_messages) ImportQwkMessages(*bytes, ctx);
  // The QWKE reader's area changes, after the replies (as a BlueWave offline configuration).
  const bool had_changes = !ctx.interrupted() && ApplyQwkeToDoorFile(dir.unpacked, job.offline_config, ctx);
  if (!had_messages && !had_changes)
    ctx.reporter.PacketProblem("No message file in package!!", "Can't find uploaded message !!");
  // Kept and logged before the key is asked for: a hang-up at the prompt ends the door.
  FinishUpload(job, ctx.reporter, dir, archive);
  if (!ctx.interrupted()) job.view.PressAnyKey();
}

}  // namespace plim
