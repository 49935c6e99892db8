/*
 * Holds the lookups and text rules shared while one upload of replies is posted. Access answers,
 * area records, open bases and the tag and name maps are each obtained at first need and then kept
 * in the context, so later replies to the same area reuse them. The serials given out are
 * remembered as well, and the interrupted state, once set, stays. The free functions at the end
 * choose the author's name and clean the text without touching that state.
 */
#include "packets/reply_context.h"

#include "common/crc32.h"
#include "common/strings.h"
#include "common/text_convert.h"
#include "packets/bluewave_area_tags.h"

namespace plim {

namespace {

std::string Key(std::string_view s) {
  return UpperCase(Trim(std::string(s)));
}

std::string Two(int v) {
  return ZeroPad(v, 2);
}

}  // namespace

std::string PresentedTagOf(const AreaInfo& area) {
  return area.tag.empty() ? area.name : area.tag;
}

bool ReplyImportContext::Interrupted() {
  if (interrupted_) return true;
  if (!line_lost || !line_lost()) return false;
  // Set before the report, so later calls return at the top and the reporter is told once.
  interrupted_ = true;
  reporter.Interrupted("Upload interrupted: the caller's line is gone; the replies after " +
                       std::to_string(reporter.posted()) + " posted are not imported");
  return true;
}

bool ReplyImportContext::CallerMayUse(std::uint16_t area_number) {
  auto it = access_.find(area_number);
  // The first answer stands for the life of the context, even if settings.level changes later.
  if (it == access_.end())
    it = access_.emplace(area_number, HasAccess(settings.level, area_number, caller, bbs, diag)).first;
  return it->second;
}

AreaInfo ReplyImportContext::AreaRecord(std::uint16_t n) const {
  auto it = records_.find(n);
  if (it != records_.end()) return it->second;
  AreaInfo info;
  if (n >= 1 && n <= bbs.areas.AreaCount()) (void)bbs.areas.ReadArea(n, &info);
  records_.emplace(n, info);
  return info;
}

MessageBase* ReplyImportContext::BaseFor(std::uint16_t n) {
  auto it = bases_.find(n);
  // A null base is stored too, so an area without one is not tried again. The map owns the base;
  // callers get a borrowed pointer.
  if (it == bases_.end()) it = bases_.emplace(n, area.OpenAreaBase(n)).first;
  return it->second.get();
}

void ReplyImportContext::CloseBases() {
  for (auto& [n, base] : bases_)
    if (base) (void)base->CloseMsgBase();
  // Pointers handed out by BaseFor end here; a later call opens the area afresh.
  bases_.clear();
}

void ReplyImportContext::BuildTagMaps() {
  maps_built_ = true;
  std::vector<std::string> in_packets;  // what a packet shows: no divisions
  std::vector<std::string> tags, names;
  for (std::uint16_t n = 1; n >= 1 && n <= bbs.areas.AreaCount(); ++n) {
    const AreaInfo info = AreaRecord(n);
    tags.push_back(PresentedTagOf(info));
    // A division puts in an empty string instead of being skipped, because position i stands for
    // area i + 1 in the loops below.
    in_packets.push_back(info.IsDivision() ? std::string() : tags.back());
    names.push_back(info.name);
    // At 65535 the increment would wrap n to 0, so the loop leaves before it.
    if (n == 0xFFFF) break;
  }
  // The tags a BlueWave packet showed come first: they are unique; then the whole tags
  // (the older reply layout holds longer ones). The first area of a tag wins.
  const std::vector<std::string> shown = BlueWavePresentedTags(in_packets);
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (!Key(shown[i]).empty()) by_tag_.emplace(Key(shown[i]), static_cast<std::uint16_t>(i + 1));
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (!Key(tags[i]).empty()) by_tag_.emplace(Key(tags[i]), static_cast<std::uint16_t>(i + 1));
    if (!Key(names[i]).empty()) by_name_.emplace(Key(names[i]), static_cast<std::uint16_t>(i + 1));
  }
}

std::uint16_t ReplyImportContext::AreaByPresentedTag(std::string_view tag) {
  if (!maps_built_) BuildTagMaps();
  const std::string k = Key(tag);
  if (k.empty()) return 0;
  auto it = by_tag_.find(k);
  return it == by_tag_.end() ? 0 : it->second;
}

std::uint16_t ReplyImportContext::AreaByTagOrName(std::string_view name) {
  // A tag match wins over a name match, even when another area bears that text as its name.
  if (std::uint16_t n = AreaByPresentedTag(name)) return n;
  const std::string k = Key(name);
  if (k.empty()) return 0;
  auto it = by_name_.find(k);
  return it == by_name_.end() ? 0 : it->second;
}

std::string ReplyImportContext::NextSerial(const std::string& address_text) {
  const WallTime t = clock.Now();
  const std::string stamp = Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second) + Two(t.month) + "-" +
                            Two(t.day) + "-" + Two(t.year % 100);
  std::uniform_int_distribution<int> pick(0, 999);
  // The stamp takes 16 characters and the number 1 to 3, which leaves 6 to 8 for the address: 7 at
  // 12:34:56 on 03-09-25 gives "712:34:5603-09-25" and 8 more.
  const std::string key = (std::to_string(pick(rng_)) + stamp + address_text).substr(0, 25);
  // Many replies in one second share few keys: a serial already given is counted on from
  // (at most as many steps as serials given), so two replies never share a MSGID.
  for (std::uint32_t serial = Crc32OfUpper(key);; ++serial) {
    const std::string text = HexLong(serial);
    // insert reports whether the text was new; if not, the loop tries the next number, going on
    // from 0 after the highest.
    if (serials_.insert(text).second) return text;
  }
}

std::string ReplyFrom(const AreaInfo& area, const UserSettings& settings) {
  // The style bits themselves: a privileged caller writes under the same name as anyone.
  const bool alias =
      area.IsEchoMail() || area.IsNetMail() ? !area.Has(areaattr::kRealName) : area.Has(areaattr::kAlias);
  const std::string first = Trim(alias ? settings.alias : settings.name);
  // With both names empty the result is empty.
  const std::string chosen = first.empty() ? Trim(alias ? settings.name : settings.alias) : first;
  return ProperCase(chosen).substr(0, 35);
}

std::string CleanReplyText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool line_start = true;
  for (char c : text) {
    // Skipping leaves line_start as it was, so a NUL between a CR and a control-A does not hide
    // the control-A from the next test.
    if (c == '\0') continue;
    if (c == '\x01' && line_start) c = '@';
    out.push_back(c);
    line_start = c == '\r';
  }
  return out;
}

}  // namespace plim
