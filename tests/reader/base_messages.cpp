/*
 * Opens the BBS that a fixture build left on disk and copies its message bases into plain
 * structures that tests can compare with. ReadBbsContents loads the configuration, the BBS source
 * and the area index in that order, then walks the areas by number through one CurrentArea and
 * turns every message it finds into a BaseMessage. Squish control information is fetched
 * separately, from the raw data and index files, by message number. A failed load or any logged
 * line is reported through the error string of the result.
 */
#include "reader/base_messages.h"

#include "bbsdata/bbs_data.h"
#include "bbsdata/bbs_source_select.h"
#include "bbsdata/open_area.h"
#include "common/log_sink.h"
#include "common/shared_file.h"
#include "common/strings.h"
#include "config/door_config.h"
#include "config/host_config.h"
#include "msgbase/squish_format.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "reader/text_lines.h"

namespace plim::test {

namespace {

// The control information of message `umsgid` of the Squish base at `base` (host path
// without extension), split at its ^A bytes; empty when it has none or cannot be read.
std::vector<std::string> SquishControlInfo(const std::string& base, std::uint32_t umsgid) {
  std::vector<std::string> out;
  auto data = ReadWholeFile(SquishDataPath(base));
  auto index = ReadWholeFile(SquishIndexPath(base));
  // Offsets and lengths below come from the files themselves, so they are checked against the data
  // size before bytes are read through them; a mismatch gives an empty result.
  if (!data.ok() || !index.ok() || data->size() < kSquishMinHeaderLength) return out;
  const std::uint16_t header_length = LoadU16(data->data());
  if (header_length < kSquishMinHeaderLength || header_length > data->size()) return out;
  const SquishBaseHeader header = DecodeSquishBaseHeader(Bytes(data->begin(), data->begin() + header_length));
  for (const SquishIndexRecord& r : DecodeSquishIndex(index->data(), index->size())) {
    if (r.umsgid != umsgid) continue;
    // Adding in 64 bits keeps a large offset from wrapping round and passing the check.
    if (r.ofs + std::uint64_t{kSquishFrameHeaderLength} > data->size()) return out;
    const SquishFrameHeader frame = DecodeSquishFrameHeader(data->data() + r.ofs);
    // The control information follows the frame header and the fixed message header; the length of
    // the frame header is taken from the base header.
    const std::uint64_t start = std::uint64_t{r.ofs} + header.sz_sqhdr + kSquishMsgHeaderLength;
    if (start + frame.clen > data->size()) return out;
    const std::string control(data->begin() + static_cast<std::ptrdiff_t>(start),
                              data->begin() + static_cast<std::ptrdiff_t>(start + frame.clen));
    // ^A kludge ^A kludge ... NUL
    std::string kludge;
    // The added ^A flushes the last kludge, which has none after it. With "^AINTL 1^ATZUTC 0" and
    // a NUL, the first ^A finds nothing collected, the second pushes "INTL 1", the added one
    // pushes "TZUTC 0", and the NUL is dropped.
    for (char c : control + '\x01') {
      if (c != '\x01') {
        if (c != '\0') kludge += c;
        continue;
      }
      if (!kludge.empty()) out.push_back(kludge);
      kludge.clear();
    }
    return out;
  }
  return out;
}

}  // namespace

// Control information goes first, so Kludge() prefers it when the text holds a kludge of the same
// name.
std::vector<std::string> BaseMessage::Kludges() const {
  std::vector<std::string> out = control;
  for (const std::string& l : lines)
    if (!l.empty() && l[0] == '\x01') out.push_back(l.substr(1));
  return out;
}

std::string BaseMessage::Kludge(const std::string& name) const {
  for (const std::string& k : Kludges()) {
    // The size test keeps rest[0] valid below. A colon or space must follow the name, so "PID"
    // does not match "PIDX: a".
    if (k.rfind(name, 0) != 0 || k.size() == name.size()) continue;
    std::string rest = k.substr(name.size());
    if (rest[0] != ':' && rest[0] != ' ') continue;
    if (rest[0] == ':') rest.erase(0, 1);
    return Trim(rest);
  }
  return "";
}

std::vector<std::string> BaseMessage::TextLines() const {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.empty() || l[0] != '\x01') out.push_back(l);
  return out;
}

BbsContents ReadBbsContents(const BuiltFixture& built) {
  BbsContents out;
  auto clock = MakeSystemClock();
  RecordingLogSink log;
  const std::string ini = JoinPath(built.output_dir, "fixture.ini");
  const DoorConfig door = LoadDoorConfig(HostFileSystem(), ini, built.output_dir);
  const HostConfig host = LoadHostConfig(HostFileSystem(), ini);
  BbsSourceChoice choice =
      ChooseBbsSource(HostFileSystem(), door, host, HostEnvironment{"", "", built.output_dir}, *clock, log);
  BbsData bbs{HostFileSystem()};
  // The TryLoad calls yield a value that tests true on failure, and || stops at the first one, so
  // nothing is loaded after a step that failed.
  if (!choice.source || TryLoadBbsParameters(*choice.source, bbs) ||
      TryLoadAreaIndex(*choice.source, bbs, log) || TryLoadAccessClasses(*choice.source, bbs)) {
    out.error = "the fixture BBS cannot be loaded";
    return out;
  }
  out.echo_toss_log = EchoTossLogPath(HostFileSystem(), bbs.params, bbs.paths);

  SharedFiles files(HostFileSystem(), door.drives, *clock, &log);
  StandardBaseFactory factory(files);
  CurrentArea current(bbs, factory, BbsDiagnostics{log, false, {}});
  for (std::uint16_t n = 1; n <= bbs.areas.AreaCount(); ++n) {
    BaseArea area;
    bbs.areas.ReadArea(n, &area.info);
    current.OpenArea(static_cast<std::int16_t>(n));
    MessageBase* base = current.base();
    if (base && !area.info.IsDivision() && current.current_msg_count() > 0) {
      // Stays empty where IsMsgBase() holds, which keeps SquishControlInfo from being called for
      // such an area.
      const std::string squish_path = area.info.IsMsgBase() ? "" : bbs.paths.ToHost(area.info.path);
      for (base->SeekFirst(1); base->SeekFound(); base->SeekNext()) {
        base->ReadHeader();
        BaseMessage m;
        m.number = base->GetMsgNum();
        m.from = base->GetFrom();
        m.to = base->GetTo();
        m.subject = base->GetSubj();
        m.is_private = base->IsPrivate();
        m.is_crash = base->IsCrash();
        base->GetOrig(m.orig);
        base->GetDest(m.dest);
        m.reply_to = base->GetReplyTo();
        base->RewindText();
        std::string raw;
        base->ReadRemainingText(raw);
        m.lines = SplitLines(raw, '\r');
        if (!squish_path.empty()) m.control = SquishControlInfo(squish_path, m.number);
        area.messages.push_back(std::move(m));
      }
    }
    // Divisions, empty areas and areas without a base are added too, so that area n stays at index
    // n - 1, as BbsContents::Area() expects.
    out.areas.push_back(std::move(area));
  }
  // The areas already read stay in the result beside the error.
  if (!log.lines.empty()) out.error = "reading the bases logged: " + log.lines.front();
  return out;
}

}  // namespace plim::test
