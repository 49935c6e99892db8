// Test rig for the reply importers: a fixture BBS with areas of every style in Squish and
// *.MSG bases, the caller's settings, a recording log, the caller's lines, an import
// context over them, and a reader of the messages stored, through the door's own
// message-base code.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bbsdata/bbs_fixture.h"
#include "bbsdata/bbs_source.h"
#include "bbsdata/fixture_builder.h"
#include "bbsdata/message_base_factory.h"
#include "bbsdata/open_area.h"
#include "common/log_sink.h"
#include "common/shared_file.h"
#include "packets/reply_context.h"
#include "packets/reply_reporter.h"
#include "platform/clock.h"
#include "platform/file.h"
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

struct StoredMessage {
  std::string from, to, subject, date, time, text;
  bool is_private = false, crash = false, kill_sent = false, local = false;
  NetAddress orig, dest;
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

struct ReplyRig {
  TempDir dir;
  FakeClock clock{1766440000};  // 2025-12-22 21:46:40 UTC
  BuiltFixture built;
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
    LoadFixtureBbs(built, bbs, log);
    if (::testing::Test::HasFatalFailure()) return;
    files = std::make_unique<SharedFiles>(built.drives, clock);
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
    ctx = std::make_unique<ReplyImportContext>(bbs, *area, settings, caller, BbsDiagnostics{log, false, nullptr},
                                               clock, *reporter);
  }

  std::vector<StoredMessage> Messages(int n) {
    std::vector<StoredMessage> out;
    area->OpenArea(static_cast<std::int16_t>(n));
    MessageBase* base = area->base();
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
    return out;
  }

  std::string EchoToss() {
    auto b = ReadWholeFile(EchoTossLogPath(bbs.params, bbs.paths));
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
