/*
 * Takes an uploaded reply packet from receipt to posted messages. The upload entry point unpacks
 * the archive and hands the directory on; the directory step finds the index, picks its layout and
 * builds a reader; both message overloads then feed one loop that turns each record into a draft
 * and posts it. A bad record is refused by itself and the loop goes on, while a damaged header
 * stops the whole index. The import context is shared by all these steps and carries the reporter,
 * the clock and the interrupt state.
 */
#include "packets/bluewave_reply_import.h"

#include <functional>

#include "common/date_time.h"
#include "common/strings.h"
#include "packets/offline_config.h"
#include "packets/reply_files.h"
#include "packets/reply_post.h"
#include "packets/seen_replies.h"
#include "platform/file.h"

namespace plim {

namespace {

// Dates before 1980 cannot be packed in the DOS form; such a record gets the import time.
constexpr std::int64_t kFirstDosSecond = 315532800;

// The text file's lines, each ended by CR as a message's lines are: CR LF, LF or CR end a
// line in the file; a last line without an end counts.
std::string CrLines(const Bytes& bytes) {
  // "a", CR LF, "b", LF, LF, "c" becomes "a", CR, "b", CR, CR, "c", CR, so empty lines survive.
  // The output is at most one byte longer than the input, which is what the reserve allows for.
  std::string text;
  text.reserve(bytes.size() + 1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == '\r' || c == '\n') {
      text.push_back('\r');
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (c == '\x1A' && i + 1 == bytes.size()) {
      // Only a mark in the very last byte is dropped; the same byte earlier in the file is kept as
      // text.
      break;  // the DOS end-of-file mark
    } else {
      text.push_back(c);
    }
  }
  // An empty file stays empty instead of becoming one blank line.
  if (!text.empty() && text.back() != '\r') text.push_back('\r');
  return text;
}

// The value is narrowed to 32 bits, so the caller must have brought it into the range from 1980 to
// 0x7FFFFFFF first.
std::uint32_t PackedDate(std::int64_t seconds) {
  return PackDosDateTime(UnixToDateTime(static_cast<std::int32_t>(seconds)));
}

// The reply's digest: what the reader wrote, not the names it gave the files.
std::uint64_t DigestOf(const BlueWaveUplRecord& r, const Bytes& text) {
  // The tag is trimmed and upper-cased so that its spelling does not change the digest, and the
  // text goes in as raw bytes, before line ends are rewritten. Changing the fields or their order
  // would give the same reply another digest.
  ReplyDigest d;
  d.Field("BW").Field(UpperCase(Trim(r.area_tag))).Field(r.to).Field(r.subject);
  for (std::uint64_t v :
       {std::uint64_t{r.dest_zone}, std::uint64_t{r.dest_net}, std::uint64_t{r.dest_node},
        std::uint64_t{r.dest_point}, std::uint64_t{r.msg_attributes}, std::uint64_t{r.net_attributes},
        std::uint64_t{r.date}, std::uint64_t{r.reply_to}, std::uint64_t{r.network_type}})
    d.Number(v);
  d.Field(r.internet_address)
      .Field(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  return d.value();
}

// Runs the checks first and fills the draft only when they have passed. The index counts from 1
// and serves only to name the reply in reports.
void PostRecord(const BlueWaveUplHeader& header, const BlueWaveUplRecord& r, std::size_t index,
                const std::string& directory, ReplyImportContext& ctx) {
  const std::string shown_tag = UpperCase(Trim(r.area_tag));
  ReplyDraft d;
  d.which = "reply " + std::to_string(index) + " to " + (shown_tag.empty() ? "(no area)" : shown_tag);
  LogSink& log = ctx.reporter.log();
  // The bytes missing from a cut record read as zeros, so its fields could look valid; it is
  // refused before any of them is used.
  if (!r.complete)
    return ctx.reporter.Refused(d.which, ReplyRefusal::kDamaged, "the index ends inside its record");
  d.area = ctx.AreaByPresentedTag(r.area_tag);
  if (d.area == 0) {
    log.LogLine("Error  converting  Board  number -1");
    log.LogLine("! B/W ERROR: Couldn't match " + shown_tag);
    return ctx.reporter.Refused(d.which, ReplyRefusal::kUnknownArea);
  }
  AreaInfo info;
  if (!CheckReplyArea(d.area, d.which, ctx, &info)) return;

  // The text file is looked up before anything is written: a reply is stored whole or not.
  if (!IsPlainReplyFileName(r.text_file)) {
    log.LogLine("BW UPLOAD " + r.text_file + " *** refused: not a plain file name ***");
    return ctx.reporter.Refused(d.which, ReplyRefusal::kBadTextName, "\"" + r.text_file + "\"");
  }
  std::optional<std::string> text_path = ConfinedFile(ctx.bbs.file_system, directory, r.text_file);
  Bytes text;
  bool too_long = false;
  // One false result covers both a missing and an oversized text, so too_long is tested first to
  // tell them apart. When no path was found it is still false and the reply counts as missing.
  if (!text_path || !ReadBoundedFile(ctx.bbs.file_system, *text_path, kMaxReplyTextBytes, &text, &too_long)) {
    if (too_long) return ctx.reporter.Refused(d.which, ReplyRefusal::kTooLong, r.text_file);
    log.LogLine("BW UPLOAD " + r.text_file + " *** missing ***");
    return ctx.reporter.Refused(d.which, ReplyRefusal::kMissingText, r.text_file);
  }

  d.digest = DigestOf(r, text);
  d.to = r.to;
  d.subject = r.subject;
  // Widening the unsigned date to 64 bits lets a value above 0x7FFFFFFF be seen as too large and
  // not as negative. Records of the older layout start from 0 and so also take the clock's time.
  std::int64_t when = r.has_details ? static_cast<std::int64_t>(r.date) : 0;
  if (when < kFirstDosSecond || when > 0x7FFFFFFF) when = ctx.clock.UnixTime();
  const std::uint32_t packed = PackedDate(when);
  d.date = PackedDateText(packed);
  d.time = PackedTimeText(packed);
  d.private_asked = (r.msg_attributes & kBwUplPrivate) != 0;
  if (r.has_details) d.reply_to = r.reply_to;
  const NetAddress dest{r.dest_zone, r.dest_net, r.dest_node, r.dest_point};
  // A net or node is enough to set the destination without the netmail bit; a zone or point alone
  // is not.
  if ((r.msg_attributes & kBwUplNetmail) != 0 || dest.net != 0 || dest.node != 0) d.dest = dest;
  if ((r.msg_attributes & kBwUplNetmail) != 0) {
    // In the reader's order: crash, hold takes it back, immediate sets it again.
    const std::uint16_t a = r.net_attributes;
    // Crash with hold gives false, crash with hold and immediate gives true, and hold alone gives
    // false.
    d.crash = (a & kBwUplImmediate) != 0 || ((a & kBwUplCrash) != 0 && (a & kBwUplHold) == 0);
    d.kill_sent = (a & kBwUplKillSent) != 0;
  }
  // Both the gate and the base must be configured; otherwise the reply is not marked as Internet,
  // though its address is still copied.
  d.internet = r.network_type == kBwNetworkInternet && !ctx.gateway.uucp_gate.empty() &&
               !ctx.gateway.uucp_base.empty();
  d.internet_address = r.internet_address;
  d.text = CrLines(text);
  // A tear-line name of "Foo " gives "--- Foo", and a blank one gives the door's line. The older
  // layout has no such name, so the draft's closing line is left alone.
  if (r.has_details) {
    d.closing_line =
        Trim(header.tear_line).empty() ? std::string(kBlueWaveDoorTagLine) : "--- " + Trim(header.tear_line);
  }
  (void)PostReply(d, info, ctx);
}

// The callback hides whether records come from a parsed list or straight from the file; it is
// called just before each post, so one record at a time is held here.
void ImportRecords(const BlueWaveUplHeader& h, bool header_complete, std::size_t count,
                   const std::function<BlueWaveUplRecord(std::size_t)>& record, const std::string& directory,
                   ReplyImportContext& ctx) {
  if (ctx.debug) {
    ctx.reporter.log().LogLine("{debug} " + h.login_name + " " + h.alias + " " + h.reader_name + " " +
                               h.tear_line);
    ctx.reporter.log().LogLine("{debug} Message(s) from: " + h.login_name + " AKA: " + h.alias);
  }
  if (!header_complete) {
    ctx.reporter.PacketProblem("The reply index of the packet is damaged.",
                               "BlueWave reply index shorter than its header");
    return;
  }
  // The interrupt is asked about before each record, so a break falls between replies and never
  // inside one. The bases are closed after the loop either way.
  for (std::size_t i = 0; i < count && !ctx.Interrupted(); ++i)
    PostRecord(h, record(i), i + 1, directory, ctx);
  ctx.CloseBases();
}

}  // namespace

void ImportBlueWaveMessages(const BlueWaveUpl& upl, const std::string& directory, ReplyImportContext& ctx) {
  ImportRecords(
      upl.header, upl.header_complete, upl.records.size(), [&upl](std::size_t i) { return upl.records[i]; },
      directory, ctx);
}

void ImportBlueWaveMessages(const BlueWaveUplReader& upl, const std::string& directory,
                            ReplyImportContext& ctx) {
  ImportRecords(
      upl.header(), upl.header_complete(), upl.record_count(),
      [&upl](std::size_t i) { return upl.Record(i); }, directory, ctx);
}

// True means that an index was found and opened, not that its replies were posted. An index that
// cannot be opened gives false, the same as none.
bool ImportBlueWaveDirectory(const std::string& directory, const std::string& packet_name,
                             ReplyImportContext& ctx) {
  std::optional<std::string> index = FindReplyFile(ctx.bbs.file_system, directory, packet_name, "UPL");
  if (!index) return false;
  Result<FileReplySource> file = FileReplySource::Open(ctx.bbs.file_system, *index);
  if (!file.ok()) return false;
  // Only the presence of the .UPI matters here; its contents are not read.
  const bool older = FindReplyFile(ctx.bbs.file_system, directory, packet_name, "UPI").has_value();
  ImportBlueWaveMessages(
      BlueWaveUplReader(*file, older ? BlueWaveUplLayout::kOlder : BlueWaveUplLayout::kPublished), directory,
      ctx);
  return true;
}

void ImportBlueWaveReply(ReplyUploadJob& job, ReplyImportContext& ctx) {
  CallerOutput& io = job.view.out;
  io.SetBackground(0);
  io.ClearScreen();
  io.OutLine();
  io.OutLine();
  io.OutLine("Start your upload of your NEW File.");
  UploadDirectory dir;
  std::string archive;
  if (!ReceiveAndUnpack(job, ReplyKind::kBlueWave, "NEW", "Can't find Uploaded NEW file !!!",
                        "Can't find uploaded NEW file", &dir, &archive))
    return;
  // Replies go first and the configuration is tried only if the import was not interrupted. A
  // packet holding just a configuration is therefore accepted without a complaint.
  const bool had_index = ImportBlueWaveDirectory(dir.unpacked, job.packet_name, ctx);
  const bool had_config =
      !ctx.interrupted() && job.offline_config && ApplyOfflineConfigFile(dir.unpacked, job.packet_name, ctx);
  // Reported before FinishUpload, which is handed the reporter and so sees this problem too.
  if (!had_index && !had_config)
    ctx.reporter.PacketProblem("No replies in package!!", "Can't find uploaded reply index");
  FinishUpload(job, ctx.reporter, dir, archive);
  // The caller reads what was refused before the menu comes back; the packet is already
  // kept and the totals logged, so a hang-up at the prompt loses nothing.
  if (!ctx.reporter.AllPosted() && !ctx.interrupted()) job.view.PressAnyKey();
}

}  // namespace plim
