/*
 * Applies a reader's area changes to the caller's tags in ctx.settings, and reports the outcome to
 * the caller and the log. ApplyQwkeToDoorFile finds and reads the file, and ApplyQwkeToDoor passes
 * each parsed command to AddRequestedArea or DropRequestedArea. The check that a number names an
 * area of the BBS is made in ApplyQwkeToDoor, ahead of those two.
 */
#include "packets/area_requests.h"

#include "packets/reply_files.h"
#include "packets/reply_source.h"

namespace plim {

namespace {

std::string Prefix(std::string_view source) {
  return std::string(source) + ": ";
}

// The name the caller knows the area by, or its number when it has none.
std::string AreaName(std::uint16_t conference, ReplyImportContext& ctx) {
  const std::string tag = PresentedTagOf(ctx.AreaRecord(conference));
  return tag.empty() ? "number " + std::to_string(conference) : tag;
}

bool IsArea(std::uint16_t conference, ReplyImportContext& ctx) {
  return conference >= 1 && conference <= ctx.bbs.areas.AreaCount();
}

}  // namespace

void AddRequestedArea(std::uint16_t conference, std::string_view source, ReplyImportContext& ctx) {
  const std::string name = AreaName(conference, ctx);
  // Access is tested before the limit: for area 1200, a caller without access hears "no access",
  // and one with access hears about the limit.
  if (!ctx.CallerMayUse(conference) || ctx.AreaRecord(conference).IsDivision()) {
    ctx.reporter.Tell("Area " + name + " not added: no access");
    ctx.reporter.log().LogLine(Prefix(source) + "ADD refused for area " + name + ": no access");
    return;
  }
  if (conference > kTaggedAreaCount) {
    ctx.reporter.Tell("Area " + name + " not added: the door keeps areas 1 to 1000 only");
    ctx.reporter.log().LogLine(Prefix(source) + "ADD refused for area " + name + ": above area 1000");
    return;
  }
  ctx.settings.SetTagged(conference, true);
  ctx.reporter.Tell("Area " + name + " added to your areas");
  ctx.reporter.log().LogLine(Prefix(source) + "added area " + name);
}

// Makes no access test, so a caller can still drop an area he may no longer read.
void DropRequestedArea(std::uint16_t conference, std::string_view source, ReplyImportContext& ctx) {
  const std::string name = AreaName(conference, ctx);
  ctx.settings.SetTagged(conference, false);
  ctx.reporter.Tell("Area " + name + " dropped from your areas");
  ctx.reporter.log().LogLine(Prefix(source) + "dropped area " + name);
}

void ApplyQwkeToDoor(const QwkeDoorCommands& commands, ReplyImportContext& ctx) {
  constexpr std::string_view kSource = "TODOOR.EXT";
  // Commands take effect in list order, so an accepted add followed by a drop of the same area
  // leaves it untagged.
  for (const QwkeAreaCommand& c : commands.areas) {
    if (!IsArea(c.conference, ctx)) {
      ctx.reporter.log().LogLine(Prefix(kSource) + "no area " + std::to_string(c.conference) + "; ignored");
      continue;
    }
    if (c.change == QwkeAreaChange::kDrop) {
      DropRequestedArea(c.conference, kSource, ctx);
      continue;
    }
    if (c.scan != QwkeScan::kAll)
      ctx.reporter.log().LogLine(Prefix(kSource) + "area " + AreaName(c.conference, ctx) +
                                 " asked with a personal-mail scan; the door packs all its messages");
    AddRequestedArea(c.conference, kSource, ctx);
  }
  for (const std::string& line : commands.unknown)
    ctx.reporter.log().LogLine(Prefix(kSource) + "ignored: " + line);
  // The count can exceed the lines kept: with 25 counted and 20 kept, 5 more are reported. The
  // test also keeps the unsigned subtraction from wrapping.
  if (commands.unknown_count > commands.unknown.size())
    ctx.reporter.log().LogLine(Prefix(kSource) +
                               std::to_string(commands.unknown_count - commands.unknown.size()) +
                               " more lines ignored");
}

// True means the file was found, not that it was applied: a refused, overlong or unreadable one
// gives true as well.
bool ApplyQwkeToDoorFile(const std::string& directory, bool allowed, ReplyImportContext& ctx) {
  const std::optional<std::string> path = ConfinedFile(ctx.bbs.file_system, directory, kQwkeToDoorName);
  if (!path) return false;
  if (!allowed) {
    ctx.reporter.Tell("Your reader's area changes were not applied: this BBS takes none offline.");
    ctx.reporter.log().LogLine("TODOOR.EXT not applied: offline area changes are off (noconfig)");
    return true;
  }
  // A list of area changes is far less than a reply text may hold.
  Bytes bytes;
  bool too_long = false;
  if (!ReadBoundedFile(ctx.bbs.file_system, *path, kMaxReplyTextBytes, &bytes, &too_long)) {
    ctx.reporter.log().LogLine(too_long ? "TODOOR.EXT is too long; not applied"
                                        : "TODOOR.EXT cannot be read");
    return true;
  }
  // The view points into `bytes` without copying, so the buffer must stay alive and unchanged
  // while it is parsed.
  ApplyQwkeToDoor(
      ParseQwkeToDoor(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())), ctx);
  return true;
}

}  // namespace plim
