/*
 * Counts the new messages a caller's packet would hold and prints them as a table before a
 * download. ScanMail picks the areas, either the tagged ones or one given number; for each,
 * CallerMayRead loads the area record and checks access, then CountNewMail opens the message base
 * and tests the messages above the caller's pointer with CallerGetsMessage. These steps share the
 * scope's one open area and current record, so an area must be counted and shown before the next
 * is loaded. PackMail later takes its areas and total from the ScanResult.
 */
#include "packets/mail_scan.h"

#include <algorithm>

#include "common/strings.h"
#include "msgbase/message_base.h"
#include "packets/pack_mail.h"

namespace plim {

namespace {

constexpr int kLightCyan = 11;
constexpr int kWhite = 15;
constexpr int kLightRed = 12;
constexpr int kLightBlue = 9;
constexpr int kBlack = 0;
constexpr int kRuleWidth = 70;

// What one area adds to the scan: its numbers as the table shows them.
struct AreaCounts {
  std::uint32_t hi_num = 0;
  std::uint32_t last_read = 0;
  std::uint32_t unread = 0;
};

// Opens area `n` and counts the new messages the caller's packet would hold; a pointer
// above the highest message number is lowered to it (written at once).
AreaCounts CountNewMail(MailScope& scope, std::uint16_t n) {
  AreaCounts c;
  scope.area.OpenArea(static_cast<std::int16_t>(n));
  const std::uint32_t count = scope.area.current_msg_count();
  scope.diag.LogIfDebug("Msgs = " + IntToStr(count));
  MessageBase* base = scope.area.base();
  // An empty area, or one without a base, returns zeros before the pointer is read, so its pointer
  // stays as it was.
  if (count == 0 || base == nullptr) return c;
  c.hi_num = scope.area.hi_num();
  c.last_read = scope.area.GetCallerLastRead();
  scope.diag.LogIfDebug("Last Read = " + IntToStr(c.last_read) + " HiNum = " + IntToStr(c.hi_num));
  // With a pointer of 130 and a highest number of 120, 120 is stored and returned with unread 0.
  // Past this block the pointer is below hi_num, so the + 1 below cannot wrap.
  if (c.last_read >= c.hi_num) {
    if (c.last_read > c.hi_num) (void)scope.area.SetCallerLastRead(c.hi_num, scope.set_last_read);
    c.last_read = c.hi_num;
    return c;
  }
  const PacketArea area = PacketAreaFrom(scope.bbs.areas.current(), scope.caller.privileged);
  const PacketCaller caller = PacketCallerFrom(scope);
  for (base->SeekFirst(c.last_read + 1); base->SeekFound(); base->SeekNext()) {
    base->ReadHeader();
    if (CallerGetsMessage(scope.format, area, caller, FactsOf(*base))) ++c.unread;
  }
  return c;
}

}  // namespace

bool CallerMayRead(MailScope& scope, std::uint16_t n) {
  if (n == 0 || n > scope.bbs.areas.AreaCount()) return false;
  if (!scope.bbs.areas.LoadArea(n)) return false;
  return HasAccess(scope.caller_level, n, scope.caller, scope.bbs, scope.diag);
}

std::string ScanRow(std::uint16_t area, const std::string& tag, std::uint32_t hi_num, std::uint32_t last_read,
                    std::uint32_t unread) {
  // The fields take 5, 15, 7, 20 and 18 columns, 65 in all, within the 70-column rule; a longer
  // tag is cut to 15 to keep the numbers in place.
  std::string row = PadLeft(IntToStr(area) + ".", ' ', 5);
  row += PadRight(tag.substr(0, 15), ' ', 15);
  row += PadLeft(IntToStr(hi_num), ' ', 7);
  row += PadLeft(IntToStr(last_read), ' ', 20);
  row += PadLeft(IntToStr(unread), ' ', 18);
  return row;
}

ScanResult ScanMail(CallerView view, MailScope& scope, bool all_bases, std::int32_t base_number,
                    std::int16_t packet_limit) {
  CallerOutput& io = view.out;
  ScanResult result;
  const std::uint16_t area_count = scope.bbs.areas.AreaCount();
  // One extra entry lets the area number be the index. Entry 0 stays false, and a one-area scan
  // leaves the others false too.
  result.valid_bases.assign(static_cast<std::size_t>(area_count) + 1, false);

  io.SetBackground(kBlack);
  io.ClearScreen();
  io.SetColor(kLightCyan, kBlack);
  io.OutLine("     Base               Highest          LastRead             UnRead  ");
  io.HorizontalRule(kLightBlue, kBlack, kRuleWidth);
  io.OutLine();
  io.SetColor(kWhite, kBlack);

  std::uint32_t total = 0;
  // Adds to the total as it prints, so an area with new mail must pass through here exactly once.
  // The tag comes from the current area record, not from n.
  auto show = [&](std::uint16_t n, const AreaCounts& c) {
    if (c.unread > 0) {
      const AreaInfo& info = scope.bbs.areas.current();
      io.OutLine(ScanRow(n, PresentedTag(info.tag, info.name), c.hi_num, c.last_read, c.unread));
      total += c.unread;
    } else {
      io.OutText("Searching...\r");
    }
  };

  if (all_bases) {
    // The counter is 32 bits wide: with 65535 areas a 16-bit one would wrap to 0 and the loop
    // would not end.
    for (std::uint32_t i = 1; i <= area_count; ++i) {
      const auto n = static_cast<std::uint16_t>(i);
      if (!scope.settings.IsTagged(n) || !CallerMayRead(scope, n)) continue;
      const AreaCounts c = CountNewMail(scope, n);
      if (c.unread > 0) result.valid_bases[n] = true;
      show(n, c);
    }
  } else if (base_number >= 1 && base_number <= area_count) {
    // The range was checked on the 32-bit number; narrowed first, 65537 would have passed as area
    // 1.
    const auto n = static_cast<std::uint16_t>(base_number);
    // An area the caller may not read is neither shown nor counted (nor its pointer touched).
    if (CallerMayRead(scope, n)) {
      const AreaCounts c = CountNewMail(scope, n);
      if (c.unread > 0) show(n, c);
    }
  }

  io.HorizontalRule(kLightBlue, kBlack, kRuleWidth);
  io.OutLine();
  io.OutLine();
  result.has_mail = total > 0;
  result.total = total;
  if (result.has_mail) {
    io.SetColor(kLightCyan, kBlack);
    io.OutLine("Total messages: " + IntToStr(total));
    io.OutLine("Package Size set to : " + IntToStr(packet_limit));
    // In signed 64 bits the signed limit and the unsigned total compare correctly. Limit 500 with
    // total 700 promises 500 and shows the hint; total 20 promises 20.
    const std::int64_t limit = packet_limit;
    const std::int64_t receive = limit >= static_cast<std::int64_t>(total) ? total : limit;
    io.OutLine("You will receive " + CountText(receive, "message"));
    if (limit < static_cast<std::int64_t>(total))
      io.OutLine("Reset Maximum messages to get all the messages.");
  } else {
    io.SetForeground(kLightRed);
    io.OutLine();
    io.OutLine("No Messages to pack");
    if (all_bases && std::none_of(scope.settings.tagged.begin(), scope.settings.tagged.end(),
                                  [](std::uint8_t t) { return t == 1; })) {
      // A new caller has tagged nothing yet: say how.
      io.OutLine("You have no message areas tagged: press C at the main menu, then D");
      io.OutLine("(Default Bases) to tag the areas you want, or S to get one area.");
    }
    io.OutLine();
    view.PressAnyKey();
  }
  return result;
}

}  // namespace plim
