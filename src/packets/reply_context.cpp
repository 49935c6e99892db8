#include "packets/reply_context.h"

#include "common/crc32.h"
#include "common/strings.h"
#include "common/text_convert.h"

namespace plim {

namespace {

std::string Key(std::string_view s) { return UpperCase(Trim(std::string(s))); }

std::string Two(int v) { return ZeroPad(v, 2); }

}  // namespace

std::string PresentedTagOf(const AreaInfo& area) { return area.tag.empty() ? area.name : area.tag; }

bool ReplyImportContext::Interrupted() {
  if (interrupted_) return true;
  if (!line_lost || !line_lost()) return false;
  interrupted_ = true;
  reporter.Interrupted("Upload interrupted: the caller's line is gone; the replies after " +
                       std::to_string(reporter.posted()) + " posted are not imported");
  return true;
}

bool ReplyImportContext::CallerMayUse(std::uint16_t area_number) {
  return HasAccess(settings.level, area_number, caller, bbs, diag);
}

AreaInfo ReplyImportContext::AreaRecord(std::uint16_t n) const {
  AreaInfo info;
  if (n >= 1 && n <= bbs.areas.AreaCount()) (void)bbs.areas.ReadArea(n, &info);
  return info;
}

MessageBase* ReplyImportContext::BaseFor(std::uint16_t n) {
  auto it = bases_.find(n);
  if (it == bases_.end()) it = bases_.emplace(n, area.OpenAreaBase(n)).first;
  return it->second.get();
}

void ReplyImportContext::CloseBases() {
  for (auto& [n, base] : bases_)
    if (base) (void)base->CloseMsgBase();
  bases_.clear();
}

void ReplyImportContext::BuildTagMaps() {
  maps_built_ = true;
  for (std::uint16_t n = 1; n >= 1 && n <= bbs.areas.AreaCount(); ++n) {
    const AreaInfo info = AreaRecord(n);
    const std::string tag = Key(PresentedTagOf(info));
    if (!tag.empty()) by_tag_.emplace(tag, n);  // the first area of a tag wins
    const std::string name = Key(info.name);
    if (!name.empty()) by_name_.emplace(name, n);
    if (n == 0xFFFF) break;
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
  for (int attempt = 0;; ++attempt) {
    // After many draws in one second every short key may be taken: count on past 999.
    const int r = attempt < 2000 ? pick(rng_) : 1000 + attempt;
    const std::string key = (std::to_string(r) + stamp + address_text).substr(0, 25);
    const std::string serial = HexLong(Crc32OfUpper(key));
    if (serials_.insert(serial).second) return serial;
  }
}

bool ReplyFrom(const AreaInfo& area, const UserSettings& settings, bool privileged, bool echo_or_net,
               std::string* from) {
  const std::string* chosen = nullptr;
  if (area.UsesRealName(privileged)) chosen = &settings.name;
  else if (echo_or_net || area.UsesAlias(privileged)) chosen = &settings.alias;
  if (chosen == nullptr) return false;
  *from = ProperCase(Trim(*chosen)).substr(0, 35);
  return true;
}

std::string CleanReplyText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool line_start = true;
  for (char c : text) {
    if (c == '\0') continue;
    if (c == '\x01' && line_start) c = '@';
    out.push_back(c);
    line_start = c == '\r';
  }
  return out;
}

}  // namespace plim
