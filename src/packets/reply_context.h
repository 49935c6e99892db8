// What the reply importers post with: the BBS data and its areas, the caller's settings
// (names, level, tags) and access, the door's own address and gateway settings, the clock,
// the reporter, the bases open for this upload, the echo-toss log, the record of replies
// already posted, and the serial source of the MSGID kludges. Shared helpers: finding an
// area by the tag a packet presented it under, the From rule of an area's style, the
// MSGID serial, and the cleaning of caller text before it is stored.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "bbsdata/access_control.h"
#include "bbsdata/bbs_data.h"
#include "bbsdata/bbs_diagnostics.h"
#include "bbsdata/echo_toss_log.h"
#include "bbsdata/open_area.h"
#include "common/net_address.h"
#include "doorenv/caller_settings.h"
#include "packets/reply_reporter.h"
#include "packets/seen_replies.h"
#include "platform/clock.h"

namespace plim {

// The Internet gateway keys of plim.ini (UUCPBASE, UUCPGate, UUCPAddress).
struct GatewaySettings {
  std::string uucp_base, uucp_gate, uucp_address;
};

class ReplyImportContext {
 public:
  ReplyImportContext(BbsData& bbs, CurrentArea& area, UserSettings& settings, CallerAccess caller,
                     BbsDiagnostics diag, const Clock& clock, ReplyReporter& reporter)
      : bbs(bbs),
        area(area),
        settings(settings),
        caller(std::move(caller)),
        diag(std::move(diag)),
        clock(clock),
        reporter(reporter),
        echo_toss(bbs.file_system, EchoTossLogPath(bbs.file_system, bbs.params, bbs.paths)),
        rng_(static_cast<std::uint32_t>(clock.UnixTime() ^ clock.MonotonicMs())) {}

  BbsData& bbs;
  CurrentArea& area;
  UserSettings& settings;
  CallerAccess caller;
  BbsDiagnostics diag;
  const Clock& clock;
  ReplyReporter& reporter;
  GatewaySettings gateway;
  // The door's own address (MainZone, mainnet, mainnode): replies are posted from it where
  // the area's address is 0:0/0.
  NetAddress door_address;
  EchoTossLog echo_toss;
  // The caller's replies already posted; unset: none are looked for.
  SeenReplies* seen = nullptr;
  bool debug = false;
  // Asked before each reply: true when the caller's line is gone (carrier lost, a hang-up
  // signal). The import then stops between two replies, so every base stays whole, and
  // the packet is kept. Unset: never.
  std::function<bool()> line_lost;

  // Whether the import is to stop here; the first time, logs it and counts the rest of
  // the packet as not posted.
  bool Interrupted();
  bool interrupted() const { return interrupted_; }

  // HasAccess for the caller's settings level (asked once per area and import).
  bool CallerMayUse(std::uint16_t area_number);
  // The area presented under `tag` (upper-cased, blanks trimmed; an area without an echo
  // tag is presented under its name): the tag a BlueWave packet showed (bluewave_area_tags.h)
  // or the whole tag; 0 for none and for an empty tag.
  std::uint16_t AreaByPresentedTag(std::string_view tag);
  // The area whose presented tag or, failing that, whose name matches `name`; 0 for none.
  std::uint16_t AreaByTagOrName(std::string_view name);
  // The area record of `n` (without changing the current area; read once per import).
  // Empty for 0 or past the end.
  AreaInfo AreaRecord(std::uint16_t n) const;

  // The base of area `n` for this import: opened at the area's first reply and kept open
  // until CloseBases, so an upload opens each area once (every store still takes the
  // base's lock). Null when the area has no base.
  MessageBase* BaseFor(std::uint16_t n);
  // Closes every base BaseFor opened.
  void CloseBases();

  // A MSGID serial: HexLong(Crc32OfUpper(key)) where key is a random number 0..999, the
  // time HH:MM:SS, the date MM-DD-YY and `address_text`, cut to 25. A serial already given
  // in this import is counted on by one until it is new, so two replies never share a MSGID.
  std::string NextSerial(const std::string& address_text);

 private:
  void BuildTagMaps();
  bool interrupted_ = false;
  bool maps_built_ = false;
  std::map<std::string, std::uint16_t> by_tag_, by_name_;
  std::map<std::uint16_t, std::unique_ptr<MessageBase>> bases_;
  std::map<std::uint16_t, bool> access_;
  mutable std::map<std::uint16_t, AreaInfo> records_;
  std::minstd_rand rng_;
  std::set<std::string> serials_;
};

// The presented tag of an area: its echo tag, or its name when it has none.
std::string PresentedTagOf(const AreaInfo& area);

// The reply's author by the area's style, one rule for every packet: echomail and netmail
// areas take the real name where the area asks for real names, else the alias; other areas
// the alias where the area asks for aliases, else the real name. An empty choice takes the
// other name. Trimmed, proper-cased and cut to 35.
std::string ReplyFrom(const AreaInfo& area, const UserSettings& settings);

// Caller text made safe to store: NUL bytes (which end a *.MSG text) are dropped and a
// control-A that starts a line (a kludge line the caller could forge: MSGID, INTL, ...)
// is shown as '@'. Lines end at CR.
std::string CleanReplyText(std::string_view text);

}  // namespace plim
