#include "packets/qwk_writer.h"

#include <algorithm>

#include "common/log_sink.h"
#include "common/net_address.h"
#include "config/door_config.h"
#include "msgbase/message_base.h"
#include "packets/message_selection.h"
#include "packets/qwke_area_files.h"
#include "packets/qwke_long_headers.h"
#include "platform/dos_path.h"

namespace plim {

namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += '\n';
  }
  return out;
}

Bytes ToBytes(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

}  // namespace

void ApplyDoorConfig(const DoorConfig& config, QwkPacketSettings* settings) {
  settings->bbs_city = config.bbs_city;
  settings->bbs_phone = config.bbs_phone;
  settings->uucp_base = config.uucp_base;
}

QwkPacketWriter::QwkPacketWriter(FileSystem& fs, QwkPacketSettings settings, LogSink& log)
    : fs_(fs),
      settings_(std::move(settings)),
      log_(log),
      charsets_(log),
      files_(fs, settings_.work_directory),
      extras_(fs, settings_.work_directory, settings_.extra_rules,
              {std::string(kQwkMessagesName), std::string(kQwkControlName), std::string(kQwkDoorIdName),
               std::string(kQwkPersonalIndexName), "*.ndx", std::string(kQwkListName),
               std::string(kQwkeToReaderName)},
              log) {}

Status QwkPacketWriter::Begin() {
  File messages;
  Status s = CreateTracked(kQwkMessagesName, &messages);
  if (!s.ok()) return s;
  messages_ = PacketFileAppender(std::move(messages));
  s = messages_.Append(QwkProducerBlock());
  if (!s.ok()) return s;
  next_block_ = 1;
  File personal;
  s = CreateTracked(kQwkPersonalIndexName, &personal);
  if (!s.ok()) return s;
  File door_id;
  s = CreateTracked(kQwkDoorIdName, &door_id);
  if (!s.ok()) return s;
  s = door_id.WriteAt(0, ToBytes(QwkDoorIdText(settings_.bbs_name)));
  if (!s.ok()) return s;
  for (const PacketBulletins::Wish& b : settings_.bulletins.Wanted()) {
    (void)extras_.Add(b.path, std::string("Bulletin ") + b.key);  // a refusal is logged
  }
  return Status::Ok();
}

Status QwkPacketWriter::BeginArea(const PacketArea& area) {
  // control.dat lists no conference 0, and a reader that finds 000.ndx discards every index.
  if (area.number == 0) return Status::Invalid("no QWK conference 0");
  if (in_area_) {
    Status s = EndArea();
    if (!s.ok()) return s;
  }
  Status s = CreateTracked(QwkIndexName(area.number), &area_index_);
  if (!s.ok()) return s;
  area_ = area;
  area_records_.clear();
  in_area_ = true;
  return Status::Ok();
}

void QwkPacketWriter::CollectText(std::string_view text, std::string_view header_lines,
                                  std::uint32_t number) {
  constexpr std::size_t kMaxText = static_cast<std::size_t>(kQwkMaxTextBlocks) * kQwkBlockSize;
  text_.assign(header_lines);
  // Lines as the base's own line reader cuts them (GetString(78)), from the text in hand.
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t clean_end = FirstDroppedByte(data, text.size());
  std::uint32_t pos = 0;
  bool end = false, was_wrap = false;
  while (!end) {
    std::string line = ReadWrappedLineFromBuffer(data, text.size(), pos, end, 78, was_wrap, clean_end);
    if (line.size() > 120) line.resize(120);
    // The echomail control lines from the first SEEN-BY line on are the tossers' business,
    // not the reader's; a body line that merely mentions SEEN-BY stays.
    if (line.rfind("SEEN-BY:", 0) == 0) break;
    if (line.size() > 119) line.resize(119);  // line and its end fit in 120
    text_ += line;
    text_ += static_cast<char>(kQwkLineEnd);
    if (text_.size() > kMaxText) {
      // Six digits of block count are all the header has; nothing else is ever cut.
      text_.resize(kMaxText);
      log_.LogLine("Message " + std::to_string(number) + " cut to " + std::to_string(kMaxText) +
                   " bytes for the QWK packet");
      break;
    }
  }
}

Result<bool> QwkPacketWriter::AddMessage(MessageBase& base) {
  if (!in_area_) return Status::Invalid("QWK message added outside an area");
  const MessageFacts facts = FactsOf(base);
  if (!CallerGetsMessage(PacketFormat::kQwk, area_, settings_.caller, facts)) return false;
  const bool addressed = AddressedToCaller(facts.to, settings_.caller);

  const std::uint32_t number = base.GetMsgNum();
  const std::string subject = base.GetSubj();
  if (base.IsFileAttach()) {
    const std::string entry = AttachListEntry(fs_, settings_.attach_directory, subject, log_);
    if (!entry.empty()) (void)extras_.Add(entry, "File attach");
  }

  base.RewindText();
  raw_text_.clear();
  base.ReadRemainingText(raw_text_);
  const MessageCharset charset = charsets_.ForMessage(base, raw_text_);
  const bool convert = charset.outcome() == CharsetOutcome::kConverted;
  if (convert) converted_ = PackedText(charset, raw_text_);

  QwkHeader header;
  header.status = base.IsPrivate() ? '+' : ' ';
  header.number = number;
  header.date = base.GetDate();
  header.time = base.GetTime();
  header.to = charset.ToCp437(facts.to);
  header.from = charset.ToCp437(facts.from);
  header.subject = charset.ToCp437(subject);
  header.conference = area_.number;
  std::string header_lines;
  if (area_.is_netmail) {
    // The reader takes the sender's address from here to reply by netmail (QWK has no field
    // for it), as the BBS's own QWK packets carry it; a QWKE reader reads a From line at
    // the top as the sender's name, so there the address joins the name.
    NetAddress orig;
    base.GetOrig(orig);
    if (settings_.qwke) {
      header.from += " @ " + AddrToText(orig);
    } else {
      header_lines =
          "From: " + AddrToText(orig) + static_cast<char>(kQwkLineEnd) + static_cast<char>(kQwkLineEnd);
    }
  }
  if (settings_.qwke) {
    header_lines = QwkeLongHeaderLines(header.to, header.from, header.subject,
                                       std::string(1, static_cast<char>(kQwkLineEnd)));
  }
  CollectText(convert ? converted_ : raw_text_, header_lines, number);
  const std::size_t text_blocks =
      std::max<std::size_t>(1, (text_.size() + kQwkBlockSize - 1) / kQwkBlockSize);
  header.blocks = static_cast<std::uint32_t>(text_blocks + 1);

  // Header block, text, and blanks up to the end of the last text block.
  static const std::string kBlanks(kQwkBlockSize, ' ');
  Status s = messages_.Append(EncodeQwkHeader(header));
  if (s.ok()) s = messages_.Append(text_.data(), text_.size());
  if (s.ok()) s = messages_.Append(kBlanks.data(), text_blocks * kQwkBlockSize - text_.size());
  if (!s.ok()) return s;

  const Bytes record = EncodeQwkIndexRecord(next_block_ + 1);
  area_records_.insert(area_records_.end(), record.begin(), record.end());
  if (addressed) personal_records_.insert(personal_records_.end(), record.begin(), record.end());
  next_block_ += header.blocks;
  ++messages_written_;
  return true;
}

Status QwkPacketWriter::EndArea() {
  if (!in_area_) return Status::Ok();
  in_area_ = false;
  Status s = area_index_.WriteAt(0, area_records_);
  area_index_.Close();
  return s;
}

std::string QwkPacketWriter::ToReaderText() const {
  // The conferences of control.dat, as the reader is to treat them.
  std::vector<QwkeArea> areas;
  for (const PacketArea& a : settings_.bbs_areas) {
    if (!a.is_message_area || !a.caller_has_access) continue;
    QwkeArea q;
    q.conference = a.number;
    q.scan = a.tagged ? std::optional<QwkeScan>(QwkeScan::kAll) : std::nullopt;
    q.uses_aliases = a.uses_alias;
    if (a.allows_private && !a.allows_public) q.privacy = QwkePrivacy::kPrivateOnly;
    if (a.allows_public && !a.allows_private) q.privacy = QwkePrivacy::kPublicOnly;
    q.read_only = a.is_read_only;
    q.echomail = a.is_echomail;
    if (IsGatewayArea(a, settings_.uucp_base)) q.gateway = QwkeGateway::kInternet;
    areas.push_back(q);
  }
  return QwkeToReaderText(settings_.caller.alias, areas);
}

std::vector<std::string> QwkPacketWriter::ListLines() const {
  std::vector<std::string> lines;
  // Index files by name where the list names "*.NDX": the pattern may match case-sensitively.
  for (const std::string& f : files_.names()) {
    if (f.size() > 4 && f.compare(f.size() - 4, 4, ".ndx") == 0) lines.push_back(f);
  }
  lines.emplace_back(kQwkControlName);
  lines.emplace_back(kQwkMessagesName);
  lines.emplace_back(kQwkDoorIdName);
  if (settings_.qwke) lines.emplace_back(kQwkeToReaderName);
  for (const std::string& e : extras_.names()) lines.push_back(e);
  return lines;
}

Status QwkPacketWriter::Finish() {
  Status s = EndArea();
  if (!s.ok()) return s;
  s = fs_.WriteWholeFile(PathOf(kQwkPersonalIndexName), personal_records_, true);
  if (!s.ok()) return s;

  QwkControlInfo info;
  info.bbs_name = settings_.bbs_name;
  info.bbs_city = settings_.bbs_city;
  info.bbs_phone = settings_.bbs_phone;
  info.sysop_name = settings_.sysop_name;
  info.packet_id = PacketRootName(settings_.packet_name);
  info.date_text = settings_.date_text;
  info.time_text = settings_.time_text;
  info.caller_name = settings_.caller.name;
  info.message_count = messages_written_;
  // Only the areas the caller may read (never a division heading); the conference numbers
  // stay the area numbers, so replies find their areas.
  for (const PacketArea& a : settings_.bbs_areas) {
    if (a.is_message_area && a.caller_has_access) info.conferences.push_back({a.number, PresentedTag(a)});
  }
  info.welcome = PacketMemberName(settings_.bulletins.welcome);
  info.latest = PacketMemberName(settings_.bulletins.latest);
  info.logoff = PacketMemberName(settings_.bulletins.logoff);
  File control;
  s = CreateTracked(kQwkControlName, &control);
  if (!s.ok()) return s;
  s = control.WriteAt(0, ToBytes(QwkControlText(info)));
  if (!s.ok()) return s;
  if (settings_.qwke) {
    File to_reader;
    s = CreateTracked(kQwkeToReaderName, &to_reader);
    if (!s.ok()) return s;
    s = to_reader.WriteAt(0, ToBytes(ToReaderText()));
    if (!s.ok()) return s;
  }
  s = messages_.Close();
  if (!s.ok()) return s;

  return fs_.WriteWholeFile(PathOf(kQwkListName), ToBytes(JoinLines(ListLines())), true);
}

void QwkPacketWriter::Abort() {
  messages_.Discard();
  area_index_.Close();
  in_area_ = false;
  files_.RemoveAll(kQwkListName);
  extras_.RemoveAll();
}

}  // namespace plim
