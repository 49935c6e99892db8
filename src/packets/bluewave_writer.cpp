/*
 * Builds a BlueWave packet in the work directory: the area list, then message headers, texts and
 * per-area totals. Begin must come first, then BeginArea and its AddMessage calls for each area,
 * then Finish, or Abort to throw the packet away. The header, text and area files grow side by
 * side through appenders, and their current sizes supply the offsets that tie them together. The
 * area counters are shared by BeginArea, AddMessage and EndArea.
 */
#include "packets/bluewave_writer.h"

#include <algorithm>

#include "common/log_sink.h"
#include "common/strings.h"
#include "config/door_config.h"
#include "msgbase/message_base.h"
#include "packets/bluewave_area_tags.h"
#include "packets/message_selection.h"
#include "platform/dos_path.h"

namespace plim {

namespace {

// The packet's number fields are 16 bits wide, so larger values wrap: 70000 is written as 4464.
std::uint16_t Low16(std::uint32_t v) {
  return static_cast<std::uint16_t>(v & 0xFFFF);
}

}  // namespace

// Copies only what the door's configuration decides; other settings, such as the caller and the
// packet name, keep their values. The address parts are cut to 16 bits.
void ApplyDoorConfig(const DoorConfig& config, BlueWavePacketSettings* settings) {
  settings->zone = static_cast<std::uint16_t>(config.main_zone);
  settings->net = static_cast<std::uint16_t>(config.main_net);
  settings->node = static_cast<std::uint16_t>(config.main_node);
  settings->blue_freqs = config.blue_freqs;
  settings->no_config = config.no_config;
  settings->net_crash = config.net_crash;
  settings->mail_attach = config.mail_attach;
  settings->kill_sent = config.kill_sent;
  settings->hold = config.hold;
  settings->immediate = config.immediate;
  settings->file_request = config.freq;
  settings->direct = config.direct;
  settings->uucp_base = config.uucp_base;
}

// The later members read settings_ after the argument has been moved into it. Members are
// initialised in the order of their declaration, so settings_ has to stay declared ahead of files_
// and extras_.
BlueWavePacketWriter::BlueWavePacketWriter(FileSystem& fs, BlueWavePacketSettings settings, LogSink& log)
    : fs_(fs),
      settings_(std::move(settings)),
      log_(log),
      charsets_(log),
      files_(fs, settings_.work_directory),
      extras_(fs, settings_.work_directory, settings_.extra_rules,
              {PacketRootName(settings_.packet_name) + ".*", std::string(kBlueWaveListName)}, log) {}

// Uses the welcome member's name, so it must run after the bulletins have been added. The result
// is the header with one 80-byte record for each listed area: three areas give 1230 + 240 = 1470
// bytes.
Bytes BlueWavePacketWriter::InfBytes() const {
  const BlueWavePacketSettings& s = settings_;
  BlueWaveInfHeader h;
  h.welcome_file = welcome_member_;
  h.login_name = s.caller.name;
  h.alias = s.caller.alias;
  h.zone = s.zone;
  h.net = s.net;
  h.node = s.node;
  h.sysop_name = s.sysop_name;
  if (s.no_config) h.control_flags |= kBwInfNoConfig;
  if (s.blue_freqs == 0) h.control_flags |= kBwInfNoFreq;
  h.system_name = s.bbs_name;
  h.max_file_requests = static_cast<std::uint8_t>(s.blue_freqs & 0xFF);
  if (s.net_crash) h.netmail_flags |= kBwNetCrash;
  if (s.mail_attach) h.netmail_flags |= kBwNetAttach;
  if (s.kill_sent) h.netmail_flags |= kBwNetKillSent;
  if (s.hold) h.netmail_flags |= kBwNetHold;
  if (s.immediate) h.netmail_flags |= kBwNetImmediate;
  if (s.file_request) h.netmail_flags |= kBwNetFileRequest;
  if (s.direct) h.netmail_flags |= kBwNetDirect;
  h.packet_id = PacketRootName(s.packet_name);
  Bytes out = EncodeBlueWaveInfHeader(h);

  // Only the areas the caller may read (never a division heading); the area numbers stay
  // the BBS's, so replies find their areas.
  std::vector<std::string> presented;
  // Each area gets an entry, with an empty string for a heading, so that tags[i] belongs to
  // bbs_areas[i]. Filtering here instead of in the loop below would shift the tags onto the wrong
  // areas.
  for (const PacketArea& a : s.bbs_areas)
    presented.push_back(a.is_message_area ? PresentedTag(a) : std::string());
  const std::vector<std::string> tags = BlueWavePresentedTags(presented);
  for (std::size_t i = 0; i < s.bbs_areas.size(); ++i) {
    const PacketArea& a = s.bbs_areas[i];
    if (!a.is_message_area || !a.caller_has_access) continue;
    BlueWaveInfArea r;
    r.number = a.number;
    r.tag = tags[i];
    r.title = a.description;
    // A tagged echomail area that takes replies but no private ones gets 0x0001 + 0x0008 + 0x0020
    // + 0x0040 = 0x0069. The posting and private bits are set from negated settings.
    if (a.tagged) r.flags |= kBwAreaScanning;
    if (a.uses_alias) r.flags |= kBwAreaAlias;
    if (a.allows_anonymous) r.flags |= kBwAreaAnyName;
    if (a.is_echomail) r.flags |= kBwAreaEcho;
    if (a.is_netmail) r.flags |= kBwAreaNetmail;
    if (!a.is_read_only) r.flags |= kBwAreaPost;  // the door refuses replies to a read-only area
    if (!a.allows_private) r.flags |= kBwAreaNoPrivate;
    if (a.allows_attach) r.flags |= kBwAreaAttach;
    r.network_type = IsGatewayArea(a, s.uucp_base) ? 1 : 0;
    const Bytes rec = EncodeBlueWaveInfArea(r);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

Status BlueWavePacketWriter::Begin() {
  // The bulletins first: the .inf names the welcome bulletin only when it is in the packet.
  for (const PacketBulletins::Wish& b : settings_.bulletins.Wanted()) {
    // A bulletin that could not be added is passed over and does not fail the packet.
    std::optional<std::string> name = extras_.Add(b.path, std::string("Bulletin ") + b.key);
    if (name && b.path == settings_.bulletins.welcome) welcome_member_ = *name;
  }
  File inf;
  Status s = CreateTracked(BlueWaveFileName(settings_.packet_name, "inf"), &inf);
  if (!s.ok()) return s;
  // The area list is complete at this point and written in one go, while the other three files
  // start empty and stay open for appending.
  s = inf.WriteAt(0, InfBytes());
  if (!s.ok()) return s;
  // A failure here returns at once and leaves the files made so far; removing them is Abort's
  // work.
  for (auto [ext, appender] : {std::pair{"fti", &fti_}, std::pair{"mix", &mix_}, std::pair{"dat", &dat_}}) {
    File f;
    s = CreateTracked(BlueWaveFileName(settings_.packet_name, ext), &f);
    if (!s.ok()) return s;
    *appender = PacketFileAppender(std::move(f));
  }
  return Status::Ok();
}

Status BlueWavePacketWriter::BeginArea(const PacketArea& area) {
  // An area still open is ended first, so its totals are written before the counters are reset.
  if (in_area_) {
    Status s = EndArea();
    if (!s.ok()) return s;
  }
  if (!fti_.is_open()) return Status::Invalid("BlueWave area begun before the packet");
  area_ = area;
  area_written_ = 0;
  area_personal_ = 0;
  // The size before the area's first message is that message's offset: after three earlier
  // messages it is 3 * 186 = 558.
  area_first_fti_ = static_cast<std::uint32_t>(fti_.size());
  in_area_ = true;
  return Status::Ok();
}

void BlueWavePacketWriter::CollectText(std::string_view text) {
  // The leading space belongs to the stored form. "Hi", CR, LF, "you" becomes a space, "Hi", CR,
  // "you": 7 bytes, of which the header counts 6. The buffer is sized for the longest case and cut
  // once the kept characters are known.
  text_.assign(1, ' ');
  // Line feeds and soft returns go; the reader breaks lines at the carriage returns.
  text_.resize(1 + text.size());
  char* out = text_.data() + 1;
  for (char c : text) {
    // The cast matters where char is signed, since 0x8D would otherwise compare as a negative
    // number.
    if (c == '\n' || c == '\0' || static_cast<unsigned char>(c) == 0x8D) continue;
    *out++ = c;
  }
  text_.resize(static_cast<std::size_t>(out - text_.data()));
}

// Returns false for a message the caller does not get, true for one written, and an error status
// when an append fails or no area is open.
Result<bool> BlueWavePacketWriter::AddMessage(MessageBase& base) {
  if (!in_area_) return Status::Invalid("BlueWave message added outside an area");
  const PacketCaller& caller = settings_.caller;
  const MessageFacts facts = FactsOf(base);
  if (!CallerGetsMessage(PacketFormat::kBlueWave, area_, caller, facts)) return false;

  const std::string& to = facts.to;
  const std::string upper_to = UpperCase(to.substr(0, 50));
  const bool is_private = facts.is_private;
  const bool to_name = !caller.name.empty() && upper_to == UpperCase(caller.name);
  const bool to_alias = !caller.alias.empty() && upper_to == UpperCase(caller.alias);
  // A public message to the caller's name is not personal by that alone, but one to the alias is,
  // private or not. For a privileged caller, each message counts as personal.
  const bool personal = (is_private && to_name) || to_alias || caller.privileged;

  base.RewindText();
  raw_text_.clear();
  base.ReadRemainingText(raw_text_);
  const MessageCharset charset = charsets_.ForMessage(base, raw_text_);

  BlueWaveFti rec;
  const std::string subject = base.GetSubj();
  if (is_private) rec.flags |= kBwMsgPrivate;
  if (base.IsLocal()) rec.flags |= kBwMsgLocal;
  if (personal) {
    ++area_personal_;
    if (base.IsFileAttach()) {
      const std::string entry = AttachListEntry(fs_, settings_.attach_directory, subject, log_);
      // The flag and the received mark are set only when the attached file really went into the
      // packet; without it the message is still written.
      if (!entry.empty() && extras_.Add(entry, "File attach")) {
        rec.flags |= kBwMsgFileAttach;
        received_marks_.push_back({area_.number, base.GetMsgNum()});
      }
    }
  }
  // As the base holds them, in CP437; the fields cut them to their widths.
  rec.from = charset.ToCp437(facts.from);
  rec.to = charset.ToCp437(to);
  rec.subject = charset.ToCp437(subject);
  rec.date = base.GetDate() + " " + base.GetTime().substr(0, 5);
  rec.number = Low16(base.GetMsgNum());
  rec.reply_to = Low16(base.GetReplyTo());
  rec.first_reply = Low16(base.GetNextReply());
  NetAddress orig;
  base.GetOrig(orig);
  rec.orig_zone = orig.zone;
  rec.orig_net = orig.net;
  rec.orig_node = orig.node;

  // Text that needs no conversion is collected straight from the raw buffer.
  if (charset.outcome() == CharsetOutcome::kConverted) {
    converted_ = PackedText(charset, raw_text_);
    CollectText(converted_);
  } else {
    CollectText(raw_text_);
  }
  // Taken before the append, so it points at the leading space. A first text "Hi" fills 3 bytes at
  // offset 0 with length 2, and the next one starts at 3.
  rec.text_offset = static_cast<std::uint32_t>(dat_.size());
  rec.text_length = static_cast<std::uint32_t>(text_.size() - 1);
  // The text goes in before its header record, so a failed append leaves no header pointing at a
  // text that is not there.
  Status s = dat_.Append(text_.data(), text_.size());
  if (!s.ok()) return s;
  s = fti_.Append(EncodeBlueWaveFti(rec));
  if (!s.ok()) return s;
  ++area_written_;
  ++messages_written_;
  return true;
}

Status BlueWavePacketWriter::EndArea() {
  if (!in_area_) return Status::Ok();
  // Cleared before the append, so a second call writes no duplicate record even if this one fails.
  // An area without messages still gets its record, with zero totals.
  in_area_ = false;
  BlueWaveMix m;
  m.area_number = area_.number;
  m.messages = Low16(area_written_);
  m.personal = Low16(area_personal_);
  m.first_fti_offset = area_first_fti_;
  return mix_.Append(EncodeBlueWaveMix(m));
}

Status BlueWavePacketWriter::Finish() {
  Status s = EndArea();
  if (!s.ok()) return s;
  // Closing can fail too, so the list is written only after all three files have closed without an
  // error.
  for (PacketFileAppender* f : {&mix_, &fti_, &dat_}) {
    s = f->Close();
    if (!s.ok()) return s;
  }
  std::string list;
  for (const std::string& f : files_.names()) list += f + "\n";
  for (const std::string& e : extras_.names()) list += e + "\n";
  return fs_.WriteWholeFile(PathOf(kBlueWaveListName), Bytes(list.begin(), list.end()), true);
}

// The appenders are discarded before their files are removed. Clearing in_area_ keeps a later
// EndArea from writing, and dropping the marks keeps attachments of a discarded packet from being
// taken as received.
void BlueWavePacketWriter::Abort() {
  mix_.Discard();
  fti_.Discard();
  dat_.Discard();
  in_area_ = false;
  files_.RemoveAll(kBlueWaveListName);
  extras_.RemoveAll();
  welcome_member_.clear();
  received_marks_.clear();
}

}  // namespace plim
