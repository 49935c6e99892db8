/*
 * Decides from a message's names and private flag, the area's style and the caller whether the
 * message goes into a packet, with CallerGetsMessage applying the visibility rule before the
 * format's own.
 */
#include "packets/message_selection.h"

#include "common/strings.h"
#include "msgbase/message_base.h"

namespace plim {

MessageFacts FactsOf(MessageBase& base) {
  return MessageFacts{base.GetTo(), base.GetFrom(), base.IsPrivate()};
}

bool NamesCaller(std::string_view name, const PacketCaller& caller) {
  const std::string upper = UpperCase(name.substr(0, 50));
  // Without the empty checks, a message with a blank name would match a caller who has no alias.
  if (!caller.name.empty() && upper == UpperCase(caller.name)) return true;
  return !caller.alias.empty() && upper == UpperCase(caller.alias);
}

bool CallerMaySee(const MessageFacts& m, const PacketCaller& caller) {
  return !m.is_private || caller.privileged || NamesCaller(m.to, caller) || NamesCaller(m.from, caller);
}

bool IsPersonal(const PacketArea& area, const PacketCaller& caller, bool addressed_to_caller) {
  return area.allows_private && (addressed_to_caller || caller.privileged);
}

bool CallerGetsMessage(PacketFormat format, const PacketArea& area, const PacketCaller& caller,
                       const MessageFacts& m) {
  if (!CallerMaySee(m, caller)) return false;
  const bool to_caller = NamesCaller(m.to, caller);
  const bool callers_own = to_caller || NamesCaller(m.from, caller);
  if (format == PacketFormat::kQwk) return area.allows_public || (area.allows_private && callers_own);
  // IsPersonal looks at the addressee alone; callers_own adds the messages the caller sent
  // himself.
  if (IsPersonal(area, caller, to_caller) || (area.allows_private && callers_own)) return true;
  if (area.allows_public && !area.is_division_begin && !area.is_division_end) return true;
  return area.is_read_only;
}

}  // namespace plim
