// Test rig for the reply importers: a fixture BBS with areas of every style in Squish and
// *.MSG bases, the caller's settings, a recording log, the caller's lines, an import
// context over them, and a reader of the messages stored, through the door's own
// message-base code and, for the control information of Squish frames, from the bytes of
// the files. Builders of reply files as readers write them (QWK blocks, BlueWave indexes).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bbsdata/bbs_fixture.h"
#include "bbsdata/bbs_source.h"
#include "bbsdata/message_base_factory.h"
#include "bbsdata/open_area.h"
#include "common/log_sink.h"
#include "common/shared_file.h"
#include "fixture/fixture_builder.h"
#include "msgbase/squish_format.h"
#include "packets/bluewave_reply_format.h"
#include "packets/qwk_reply_format.h"
#include "packets/reply_context.h"
#include "packets/reply_reporter.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim::test {

// Areas: 1 LOCAL (Squish, real names), 2 FIDO_CHAT (Squish echo, real names, 1:234/5.6),
// 3 Netmail (*.MSG, alias, private), 4 NEWS (read-only), 5 SECRET (Sysop only),
// 6 a division, 7 MSG_ECHO (*.MSG echo, alias), 8 Plain (neither name style, no tag),
// 9 NOPRIV (public only).
inline constexpr char kReplyBbs[] = R"(
class Normal 10
class Sysop 100
area Local
  access Normal
  tag LOCAL
  attr public private realname
area fidochat
  access Normal
  tag FIDO_CHAT
  attr echo public private realname
  address 1:234/5.6
area Netmail
  access Normal
  type msg
  attr net private alias
  address 2:345/6
area News
  access Normal
  tag NEWS
  attr public readonly realname
area Secret
  access Sysop
  tag SECRET
  attr public realname
division begin Div
area MsgEcho
  access Normal
  type msg
  tag MSG_ECHO
  attr echo public alias
  address 1:1/2
area Plain
  access Normal
  attr public
area NoPriv
  access Normal
  tag NOPRIV
  attr public realname
)";

// A QWK reply as a reader writes it into <root>.MSG: a header block, then its text (0xE3
// ends a line) padded with blanks to whole blocks.
struct QwkReplyFields {
  std::int32_t conference = 1;
  char status = ' ';
  std::string to = "ALL", subject = "Hello", date = "12-21-25", time = "19:45";
  std::uint32_t reference = 0;
  std::string text = "Line one\xE3Line two\xE3";
};

inline Bytes QwkBlock0() {
  Bytes b(kQwkBlockSize, ' ');
  const std::string id = "MUFFIN";
  std::copy(id.begin(), id.end(), b.begin());
  return b;
}

inline Bytes QwkReplyBytes(const QwkReplyFields& r, std::int32_t blocks_override = 0) {
  const std::size_t text_blocks = (r.text.size() + kQwkBlockSize - 1) / kQwkBlockSize;
  QwkReplyHeader h;
  h.status = r.status;
  h.date = r.date;
  h.time = r.time;
  h.to = r.to;
  h.from = "JOE USER";
  h.subject = r.subject;
  h.reference = r.reference;
  Bytes out = EncodeQwkReplyHeader(
      h, r.conference, blocks_override != 0 ? blocks_override : static_cast<std::int32_t>(text_blocks + 1));
  std::string padded = r.text;
  padded.resize(text_blocks * kQwkBlockSize, ' ');
  out.insert(out.end(), padded.begin(), padded.end());
  return out;
}

inline Bytes QwkMsgFile(const std::vector<QwkReplyFields>& replies) {
  Bytes file = QwkBlock0();
  for (const auto& r : replies) {
    Bytes b = QwkReplyBytes(r);
    file.insert(file.end(), b.begin(), b.end());
  }
  return file;
}

// A BlueWave .UPL: the header, then one record per reply.
inline Bytes BlueWaveUplBytes(const BlueWaveUplHeader& header,
                              const std::vector<BlueWaveUplRecord>& records) {
  Bytes b = EncodeBlueWaveUplHeader(header);
  for (const auto& r : records) {
    Bytes e = EncodeBlueWaveUplRecord(r);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

// One message of a Squish base read from the file's bytes: its control information (up
// to its NUL) and its text, in index order.
struct RawSquishMessage {
  std::string control, text;
  std::uint32_t clen = 0;
};

inline std::vector<RawSquishMessage> RawSquishMessages(const std::string& base) {
  std::vector<RawSquishMessage> out;
  auto data = ReadWholeFile(SquishDataPath(base));
  auto index = ReadWholeFile(SquishIndexPath(base));
  if (!data.ok() || !index.ok() || data->size() < kSquishDefaultHeaderLength) return out;
  const Bytes head(data->begin(), data->begin() + kSquishDefaultHeaderLength);
  const SquishBaseHeader h = DecodeSquishBaseHeader(head);
  auto records = DecodeSquishIndex(index->data(), std::min<std::size_t>(index->size(), h.num_msg * 12u));
  for (const auto& r : records) {
    if (r.ofs + 28u + kSquishMsgHeaderLength > data->size()) break;
    const SquishFrameHeader f = DecodeSquishFrameHeader(data->data() + r.ofs);
    const std::size_t body = r.ofs + 28u + kSquishMsgHeaderLength;
    const std::size_t end = std::min<std::size_t>(data->size(), r.ofs + 28u + f.msg_length);
    std::string all(data->begin() + static_cast<std::ptrdiff_t>(body),
                    data->begin() + static_cast<std::ptrdiff_t>(end));
    RawSquishMessage m;
    m.clen = f.clen;
    m.control = all.substr(0, std::min<std::size_t>(f.clen, all.size()));
    m.control = m.control.substr(0, m.control.find('\0'));
    m.text = all.substr(std::min<std::size_t>(f.clen, all.size()));
    m.text = m.text.substr(0, m.text.find('\0'));
    out.push_back(m);
  }
  return out;
}

struct StoredMessage {
  std::string from, to, subject, date, time, text;
  std::string control;  // Squish control information from the file's bytes; empty for *.MSG
  bool is_private = false, crash = false, kill_sent = false, local = false, export_pending = false;
  std::uint32_t number = 0, reply_to = 0;
  NetAddress orig, dest;
  // The kludge lines: those of the control information, then those of the text.
  std::vector<std::string> Kludges() const {
    std::vector<std::string> k;
    for (std::size_t at = control.find('\x01'); at != std::string::npos;) {
      const std::size_t next = control.find('\x01', at + 1);
      k.push_back(control.substr(at, next - at));
      at = next;
    }
    for (const std::string& l : Lines())
      if (!l.empty() && l[0] == '\x01') k.push_back(l);
    return k;
  }
  // The value of kludge `keyword` ("MSGID"), empty when there is none.
  std::string Kludge(const std::string& keyword) const {
    for (const std::string& k : Kludges())
      if (k.rfind("\x01" + keyword + ": ", 0) == 0)
        return k.substr(keyword.size() + 3);
      else if (k.rfind("\x01" + keyword + " ", 0) == 0)
        return k.substr(keyword.size() + 2);
    return {};
  }
  // The text lines that are not kludges.
  std::vector<std::string> TextLines() const {
    std::vector<std::string> t;
    for (const std::string& l : Lines())
      if (l.empty() || l[0] != '\x01') t.push_back(l);
    return t;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
      if (c == '\r') {
        lines.push_back(line);
        line.clear();
      } else if (c != '\n') {
        line.push_back(c);
      }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }
};

// Every message of area `n` read through the door's base (`area` opens it), with the
// control information of a Squish base read from its files.
inline std::vector<StoredMessage> ReadStoredMessages(CurrentArea& area, const BbsData& bbs, int n) {
  std::vector<StoredMessage> out;
  area.OpenArea(static_cast<std::int16_t>(n));
  MessageBase* base = area.base();
  if (base == nullptr) return out;
  base->SeekFirst(1);
  while (base->SeekFound()) {
    base->ReadHeader();
    StoredMessage m;
    m.from = base->GetFrom();
    m.to = base->GetTo();
    m.subject = base->GetSubj();
    m.date = base->GetDate();
    m.time = base->GetTime();
    m.is_private = base->IsPrivate();
    m.crash = base->IsCrash();
    m.kill_sent = base->IsKillSent();
    m.local = base->IsLocal();
    m.export_pending = base->IsExportPending();
    m.number = base->GetMsgNum();
    m.reply_to = base->GetReplyTo();
    base->GetOrig(m.orig);
    base->GetDest(m.dest);
    base->RewindText();
    while (!base->EndOfText()) {
      const char c = base->GetChar();
      if (base->EndOfText() && c == 0) break;
      m.text.push_back(c);
    }
    out.push_back(m);
    base->SeekNext();
  }
  AreaInfo info;
  (void)bbs.areas.ReadArea(static_cast<std::uint16_t>(n), &info);
  if (!info.IsMsgBase()) {
    auto raw = RawSquishMessages(bbs.paths.ToHost(info.path));
    for (std::size_t i = 0; i < raw.size() && i < out.size(); ++i) out[i].control = raw[i].control;
  }
  return out;
}

struct ReplyRig {
  // `fs`: where the bases are stored and the reply files read.
  explicit ReplyRig(FileSystem& fs = HostFileSystem()) : file_system(fs), bbs(fs) {}

  TempDir dir;
  FakeClock clock{1766440000};  // 2025-12-22 21:46:40 UTC
  BuiltFixture built;
  FileSystem& file_system;
  BbsData bbs;
  RecordingLogSink log;
  std::vector<std::string> shown;
  std::unique_ptr<SharedFiles> files;
  std::unique_ptr<StandardBaseFactory> factory;
  std::unique_ptr<CurrentArea> area;
  UserSettings settings;
  std::unique_ptr<ReplyReporter> reporter;
  std::unique_ptr<ReplyImportContext> ctx;

  std::string Path(const std::string& name) const { return JoinPath(dir.path(), name); }

  void Build(const std::string& description = kReplyBbs, std::int16_t level = 10) {
    setenv("TZ", "UTC", 1);
    tzset();
    auto b = BuildFixtureBbsFromText(description, Path("bbs"), clock);
    ASSERT_TRUE(b.ok()) << b.status().ToString();
    built = *b;
    LoadFixtureBbs(built, bbs, log, clock);
    if (::testing::Test::HasFatalFailure()) return;
    files = std::make_unique<SharedFiles>(file_system, built.drives, clock);
    factory = std::make_unique<StandardBaseFactory>(*files);
    area = std::make_unique<CurrentArea>(bbs, *factory, BbsDiagnostics{log, false, nullptr});
    settings.name = "joe user";
    settings.alias = "jolly joe";
    settings.level = level;
    ASSERT_TRUE(MakeDirectories(Path("upload")).ok());
    NewContext();
  }

  // A fresh reporter and context (one per import, as the door makes them).
  void NewContext() {
    reporter = std::make_unique<ReplyReporter>([this](const std::string& l) { shown.push_back(l); }, log);
    CallerAccess caller{settings.name, settings.alias, 0, settings.level == 100};
    ctx = std::make_unique<ReplyImportContext>(bbs, *area, settings, caller,
                                               BbsDiagnostics{log, false, nullptr}, clock, *reporter);
  }

  std::vector<StoredMessage> Messages(int n) { return ReadStoredMessages(*area, bbs, n); }

  std::string EchoToss() {
    auto b = ReadWholeFile(EchoTossLogPath(HostFileSystem(), bbs.params, bbs.paths));
    return b.ok() ? std::string(b->begin(), b->end()) : std::string();
  }

  bool Logged(const std::string& needle) const {
    for (const auto& l : log.lines)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
  bool Shown(const std::string& needle) const {
    for (const auto& l : shown)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }
};

}  // namespace plim::test
