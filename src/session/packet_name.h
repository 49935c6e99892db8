// The name of the caller's packet: the root name from the BBS's packet name and the
// extension of the packet kind and the caller's node word.
#pragma once

#include <string>

#include "session/session.h"

namespace plim {

// Packet extension of the session's kind: QWK ".QWK" for node word 1, else ".QW" + the
// first digit of the word; BlueWave the weekday (".su" .. ".sa") + the first digit. The
// node word is the session word of the caller's last-user record (0 in a local session).
std::string PacketExtension(const Session& session);
// Rootname from the BBS's packet name (cut to 20) and PacketFileName = Rootname +
// PacketExtension, cut to 20.
void NamePacket(Session& session);

}  // namespace plim
