/*
 * Fills a packet with the caller's new mail and later records what was sent. PackMail drives the
 * PacketWriter through Begin, an area frame for each area visited, and Finish, or Abort after a
 * failure; Packer holds the counts of that run. Packing itself moves no last-read pointer: the new
 * pointers and received marks are returned in PackResult, for CommitLastRead and
 * CommitReceivedMarks to write once the packet has arrived. These functions work through the
 * scope's one open area, and PackMail and a commit with entries to write leave area 1 open.
 */
#include "packets/pack_mail.h"

#include <algorithm>
#include <string>

#include "bbsdata/progress_bar.h"

namespace plim {

namespace {

constexpr char kLimitReached[] = "Maximum Package Size Reached";
constexpr int kQwkLimitPauseMs = 1500;

// Packing state of one PackMail run.
struct Packer {
  CallerView view;
  MailScope& scope;
  PacketWriter& writer;
  PacketFormat format;
  std::int32_t limit;
  std::uint32_t scan_total;  // what the scan found for the caller
  // The bar's full length: the smaller of limit and scan total, and 0 for a negative limit. With
  // limit 500 and 20 messages found, the bar is full at 20.
  std::uint32_t progress_limit;
  PackResult result;
  std::string last_bar;  // the bar drawn last: redrawn only when it changes

  // Compared in 64 bits, so a limit of zero or below allows nothing instead of turning into a huge
  // unsigned number.
  bool LimitAllows() const { return limit > static_cast<std::int64_t>(result.written); }

  // The per-area frame: every message above the caller's pointer while the limit allows.
  Status PackArea(std::uint16_t n) {
    // Leaves before BeginArea, so a used-up limit opens no frame that would need an EndArea.
    if (!LimitAllows()) return Status::Ok();
    scope.area.OpenArea(static_cast<std::int16_t>(n));
    MessageBase* base = scope.area.base();
    const PacketArea area = PacketAreaFrom(scope.bbs.areas.current(), scope.caller.privileged);
    Status s = writer.BeginArea(area);
    if (!s.ok()) return s;

    bool any_written = false;
    std::uint32_t last_packed = 0;
    if (base != nullptr && scope.area.current_msg_count() > 0) {
      const std::uint32_t last_read = scope.area.GetCallerLastRead();
      // A pointer at the largest 32-bit value has nothing above it; adding 1 would wrap to 0 and
      // start again from the first message.
      if (last_read < 0xFFFFFFFFu) {
        base->SeekFirst(last_read + 1);
        while (base->SeekFound() && LimitAllows()) {
          ++result.visited;
          base->ReadHeader();
          const std::uint32_t num = base->GetMsgNum();
          Result<bool> taken = writer.AddMessage(*base);
          // Returns with the area frame still open; PackMail answers any failed status with Abort.
          if (!taken.ok()) return taken.status();
          // A message the writer declines uses up none of the limit and does not move the pointer
          // by itself. If 101 and 102 are taken and 103 is declined, the pending pointer is 102.
          if (*taken) {
            any_written = true;
            last_packed = num;
            ++result.written;
            DrawProgress();
          }
          base->SeekNext();
        }
      }
    }
    // Runs even when no message was taken, because every BeginArea that succeeded needs its
    // EndArea on the normal path.
    s = writer.EndArea();
    if (!s.ok()) return s;
    if (any_written) result.last_read.push_back({n, last_packed});

    // Reached only when mail of the caller is left for the next download.
    if (!LimitAllows() && scan_total > result.written && !result.limit_reached) {
      result.limit_reached = true;
      view.out.OutLine();
      view.out.OutLine();
      if (format == PacketFormat::kQwk) {
        view.out.OutText(std::string(kLimitReached) + "\n\r");
        view.keys.clock().SleepMs(kQwkLimitPauseMs);
      } else {
        view.out.OutLine(kLimitReached);
        view.keys.WaitSeconds(1);
      }
    }
    return Status::Ok();
  }

  void DrawProgress() {
    std::string bar = ProgressBar(progress_limit, result.written);
    if (bar == last_bar) return;  // the same cells again: nothing would change on screen
    last_bar = bar;
    view.out.OutText(bar + "\r");
  }
};

}  // namespace

// Styles that depend on the caller's privilege are settled here, so the selection rules can use
// plain flags. The tagged and caller_has_access fields are not set here; AllPacketAreas fills
// them.
PacketArea PacketAreaFrom(const AreaInfo& info, bool privileged) {
  PacketArea a;
  a.number = info.number;
  a.name = info.name;
  a.tag = info.tag;
  a.description = info.description;
  a.is_message_area = !info.IsDivision();
  a.allows_private = info.AllowsPrivate(privileged);
  a.allows_public = info.AllowsPublic(privileged);
  a.is_netmail = info.IsNetMail();
  a.is_echomail = info.IsEchoMail();
  a.allows_anonymous = info.AllowsAnonymous(privileged);
  a.uses_alias = info.UsesAlias(privileged);
  a.is_read_only = info.IsReadOnly();
  a.allows_attach = info.AllowsAttach(privileged);
  a.is_division_begin = info.IsDivisionBegin();
  a.is_division_end = info.IsDivisionEnd();
  return a;
}

std::vector<PacketArea> AllPacketAreas(MailScope& scope) {
  std::vector<PacketArea> areas;
  const std::uint16_t count = scope.bbs.areas.AreaCount();
  areas.reserve(count);
  for (std::uint32_t i = 1; i <= count; ++i) {
    const auto n = static_cast<std::uint16_t>(i);
    AreaInfo info;
    const bool message_area = scope.bbs.areas.ReadArea(n, &info);
    // The number is set from the loop and the entry is kept even when ReadArea returns false, so
    // entry i - 1 stands for area i.
    info.number = n;
    PacketArea a = PacketAreaFrom(info, scope.caller.privileged);
    a.is_message_area = message_area;
    a.tagged = scope.settings.IsTagged(n);
    // CallerMayRead loads the area it checks, so this loop changes the scope's current area
    // record.
    a.caller_has_access = message_area && CallerMayRead(scope, n);
    areas.push_back(std::move(a));
  }
  return areas;
}

PacketCaller PacketCallerFrom(const MailScope& scope) {
  return PacketCaller{scope.settings.name, scope.settings.alias, scope.caller.privileged};
}

Result<PackResult> PackMail(CallerView view, MailScope& scope, PacketWriter& writer, PacketFormat format,
                            const ScanResult& scan, bool all_bases, std::int32_t base_number,
                            std::int16_t packet_limit) {
  const std::int32_t limit = packet_limit;
  Packer p{view,
           scope,
           writer,
           format,
           limit,
           scan.total,
           static_cast<std::uint32_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(limit, scan.total))),
           PackResult{},
           std::string()};

  Status s = writer.Begin();
  if (s.ok()) {
    const std::uint16_t area_count = scope.bbs.areas.AreaCount();
    if (all_bases) {
      // QWK counts conferences from 0, BlueWave from 1; entry 0 is never marked, so both
      // visit the same areas.
      for (std::uint32_t i = 1; i <= area_count && s.ok(); ++i) {
        // The limit is tested here too, so areas after the limit is reached are not visited.
        if (i < scan.valid_bases.size() && scan.valid_bases[i] && p.LimitAllows())
          s = p.PackArea(static_cast<std::uint16_t>(i));
      }
    } else if (base_number >= 1 && base_number <= area_count &&
               CallerMayRead(scope, static_cast<std::uint16_t>(base_number))) {
      // The access check in the condition repeats the scan's, because a one-area scan does not
      // mark valid_bases.
      s = p.PackArea(static_cast<std::uint16_t>(base_number));
    }
  }
  if (s.ok()) s = writer.Finish();
  scope.area.OpenArea(1);
  if (!s.ok()) {
    // Covers a failure in Begin, in an area or in Finish. The status is returned without the
    // PackResult, so the caller gets no pointers to commit.
    writer.Abort();
    return s;
  }
  p.result.received = writer.ReceivedMarks();
  return p.result;
}

namespace {

std::string AreaLabel(MailScope& scope) {
  // Describes the area open at the time, so it must be called before the next OpenArea.
  const AreaInfo& info = scope.bbs.areas.current();
  return "area " + std::to_string(scope.area.current_area_number()) + " (" +
         PresentedTag(info.tag, info.name) + ")";
}

}  // namespace

CommitFailures CommitLastRead(MailScope& scope, const std::vector<PendingLastRead>& pointers) {
  CommitFailures failures;
  if (pointers.empty()) return failures;
  for (const PendingLastRead& p : pointers) {
    scope.area.OpenArea(static_cast<std::int16_t>(p.area));
    // A failed write is noted and the loop goes on, so one bad area does not hold back the
    // pointers of the others.
    if (!scope.area.SetCallerLastRead(p.msg_num, scope.set_last_read)) {
      failures.push_back("Last-read pointer of " + AreaLabel(scope) + " not written to " +
                         scope.area.CallerLastReadFile());
    }
  }
  scope.area.OpenArea(1);
  return failures;
}

CommitFailures CommitReceivedMarks(MailScope& scope, const std::vector<ReceivedMark>& marks) {
  CommitFailures failures;
  if (marks.empty()) return failures;
  for (const ReceivedMark& m : marks) {
    scope.area.OpenArea(static_cast<std::int16_t>(m.area));
    MessageBase* base = scope.area.base();
    bool marked = false;
    if (base != nullptr) {
      base->SeekFirst(m.msg_num);
      // The number is compared because the message may be gone since packing, and the search could
      // then stop on a different one.
      if (base->SeekFound() && base->GetMsgNum() == m.msg_num) {
        base->ReadHeader();
        base->SetReceived(true);
        base->RewriteHeader();
        // The bases report no failed write of their own: the header read back tells.
        base->SeekFirst(m.msg_num);
        if (base->SeekFound() && base->GetMsgNum() == m.msg_num) {
          base->ReadHeader();
          marked = base->IsReceived();
        }
      }
    }
    // One report serves three cases: the area has no base, the message was not found, or the
    // header read back does not show the mark.
    if (!marked) {
      failures.push_back("Message " + std::to_string(m.msg_num) + " of " + AreaLabel(scope) +
                         " not marked received (its file attach was sent)");
    }
  }
  scope.area.OpenArea(1);
  return failures;
}

}  // namespace plim
