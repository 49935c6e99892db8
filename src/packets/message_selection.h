// Which messages of an area go into a caller's packet - the one rule the mail scan counts
// by, the packer limits by and the writers write by.
//
// The BBS's own rule first: a private message is shown only to its sender and its
// addressee (by name or alias, case ignored) and to privileged callers; a packet never holds
// what the BBS would not show the caller. Then the format's rule on the area's style:
// - QWK: the area allows public messages, or it allows private ones and the message is the
//   caller's (to or from him);
// - BlueWave: the message is personal (a private area's message to the caller, or any
//   message of a private area for a privileged caller), or the caller's own in a private
//   area, or the area allows public messages and is no division heading, or it is read-only.
#pragma once

#include <string>
#include <string_view>

#include "packets/packet_writer.h"

namespace plim {

class MessageBase;

enum class PacketFormat { kQwk, kBlueWave };

// What the selection reads of a message header.
struct MessageFacts {
  std::string to, from;
  bool is_private = false;
};
// The facts of the message the base stands on (after ReadHeader).
MessageFacts FactsOf(MessageBase& base);

// A name (a message's To or From), upper-cased and cut to 50, equals the caller's
// upper-cased name or alias. An empty name or alias matches nothing.
bool NamesCaller(std::string_view name, const PacketCaller& caller);
// The message's To names the caller.
inline bool AddressedToCaller(std::string_view to, const PacketCaller& caller) {
  return NamesCaller(to, caller);
}

// The BBS's rule: public, or private and to or from the caller, or the caller is privileged.
bool CallerMaySee(const MessageFacts& message, const PacketCaller& caller);

// Personal mail: a private area's message to the caller, or any for a privileged caller.
bool IsPersonal(const PacketArea& area, const PacketCaller& caller, bool addressed_to_caller);

// Whether the message goes into the caller's packet of `format`.
bool CallerGetsMessage(PacketFormat format, const PacketArea& area, const PacketCaller& caller,
                       const MessageFacts& message);

}  // namespace plim
