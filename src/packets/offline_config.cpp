/*
 * Reads the area list a caller made offline and replaces his tagged areas with it.
 * ApplyOfflineConfigFile finds the file, preferring .OLC to .PDQ, and reads it under a size bound;
 * ParseOlc or ParsePdq turns the bytes into an OfflineConfig, and ApplyOfflineConfig resolves the
 * names to area numbers and sets the tags. The parsers touch no session state, so a file they can
 * make nothing of yields no area changes and leaves the tags alone.
 */
#include "packets/offline_config.h"

#include <set>

#include "common/strings.h"
#include "common/text_convert.h"
#include "packets/reply_files.h"
#include "packets/reply_source.h"
#include "platform/file.h"

namespace plim {

namespace {

// Also drops the CR left at the end of a CR LF line, since ParseOlc splits at LF alone.
std::string StripLine(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

}  // namespace

OfflineConfig ParseOlc(const Bytes& file) {
  OfflineConfig c;
  const std::string text(file.begin(), file.end());
  std::string section;
  bool global = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // A last line without a line feed runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    const std::string line = StripLine(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // For "[TAG]" the bracket is at 4, so 3 characters are taken; without a closing bracket the
      // rest of the line is the name.
      section = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      global = UpperCase(section) == "GLOBAL MAIL HOST CONFIGURATION";
      continue;
    }
    const std::size_t eq = line.find('=');
    // Settings before the first section, or under an empty "[]", belong to no area and are passed
    // over.
    if (eq == std::string::npos || section.empty()) continue;
    const std::string key = UpperCase(StripLine(line.substr(0, eq)));
    const std::string value = UpperCase(StripLine(line.substr(eq + 1)));
    if (global) {
      if (key == "AREACHANGES") c.area_changes = value == "ON" || value == "YES" || value == "TRUE";
    } else if (key == "SCAN" && (value == "ALL" || value == "PERSALL" || value == "PERSONLY")) {
      // A section that repeats its Scan line is listed twice; the set in ApplyOfflineConfig merges
      // the duplicates.
      c.areas.push_back(section);
    }
  }
  return c;
}

OfflineConfig ParsePdq(const Bytes& file) {
  OfflineConfig c;
  if (file.size() < kPdqHeaderSize) return c;
  const std::uint16_t flags =
      static_cast<std::uint16_t>(file[kPdqFlagsOffset] | (file[kPdqFlagsOffset + 1] << 8));
  c.area_changes = (flags & kPdqAreaChanges) != 0;
  for (std::size_t at = kPdqHeaderSize; at < file.size(); at += kPdqRecordSize) {
    // The last record may be short: a 710-byte file has one full record at 678 and 11 bytes at
    // 699.
    const std::size_t n = std::min(kPdqRecordSize, file.size() - at);
    const std::string tag = Trim(FieldToString(file.data() + at, n));
    if (!tag.empty()) c.areas.push_back(tag);
  }
  return c;
}

Bytes EncodePdq(std::uint16_t flags, const std::vector<std::string>& tags) {
  Bytes b(kPdqHeaderSize, 0);
  b[kPdqFlagsOffset] = static_cast<std::uint8_t>(flags);
  b[kPdqFlagsOffset + 1] = static_cast<std::uint8_t>(flags >> 8);
  for (const std::string& t : tags) {
    Bytes r(kPdqRecordSize, 0);
    StringToField(t, kPdqRecordSize, r.data());
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

void ApplyOfflineConfig(const OfflineConfig& config, ReplyImportContext& ctx) {
  if (!config.area_changes) return;
  std::set<std::uint16_t> wanted;
  for (const std::string& name : config.areas) {
    const std::uint16_t n = ctx.AreaByTagOrName(name);
    if (n == 0) {
      ctx.reporter.log().LogLine("Offline config: no area " + UpperCase(name));
      continue;
    }
    // A refused name is logged and skipped, and the rest of the list still applies.
    if (ctx.AreaRecord(n).IsDivision() || !ctx.CallerMayUse(n)) {
      ctx.reporter.log().LogLine("Offline config: no access to " + UpperCase(name));
      continue;
    }
    wanted.insert(n);
  }
  const int last = std::min<int>(ctx.bbs.areas.AreaCount(), kTaggedAreaCount);
  // This clears tags as well as setting them, so an empty list with area changes on untags every
  // area in the range.
  for (int n = 1; n <= last; ++n) ctx.settings.SetTagged(n, wanted.count(static_cast<std::uint16_t>(n)) != 0);
  ctx.reporter.Tell("Your areas were changed: " + std::to_string(wanted.size()) + " tagged");
  ctx.reporter.log().LogLine("Offline config applied: " + std::to_string(wanted.size()) + " areas tagged");
}

bool ApplyOfflineConfigFile(const std::string& directory, const std::string& packet_name,
                            ReplyImportContext& ctx) {
  // An offline configuration lists the BBS's areas: far less than a reply text may hold.
  auto read = [&ctx](const std::string& path, Bytes* b) {
    bool too_long = false;
    if (ReadBoundedFile(ctx.bbs.file_system, path, kMaxReplyTextBytes, b, &too_long)) return true;
    if (too_long) ctx.reporter.log().LogLine("Offline config " + path + " is too long; not applied");
    return false;
  };
  Bytes b;
  if (auto olc = FindReplyFile(ctx.bbs.file_system, directory, packet_name, "OLC")) {
    // The result says that a file was found, not that it was applied: an .OLC that could not be
    // read still keeps the .PDQ from being tried.
    if (read(*olc, &b)) ApplyOfflineConfig(ParseOlc(b), ctx);
    return true;
  }
  if (auto pdq = FindReplyFile(ctx.bbs.file_system, directory, packet_name, "PDQ")) {
    if (read(*pdq, &b)) ApplyOfflineConfig(ParsePdq(b), ctx);
    return true;
  }
  return false;
}

}  // namespace plim
