// The download command of the main menu: D packs the new mail of every tagged area, S of
// one area the caller names. Scan -> the format and logoff questions -> the packet in the
// work directory -> the archive -> the transfer (or the copy, in a local session) -> the
// work directory emptied.
//
// The caller's last-read pointers move only when the packet arrived: a failed packet,
// archive or transfer leaves them where they were (the scan's lowering of a pointer above
// the highest message is the one write that happens at once), so the next download finds
// the same mail again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "packets/archiver.h"
#include "packets/mail_scan.h"
#include "packets/packet_send.h"
#include "packets/packet_writer.h"
#include "session/session.h"

namespace plim {

// `all_bases`: true for D, false for S. The packet goes out through the session's
// transfer (SendFile with the caller's protocol; a copy in a local session).
void DownloadCommand(Session& session, bool all_bases);
// The same with the send step given: true when the file (a host path) arrived.
void DownloadCommand(Session& session, bool all_bases, const SendFileFunction& send_file);
// The session's send step: SendFile of its transfer with the caller's saved protocol.
SendFileFunction SessionSendFile(Session& session);

// The base number typed for S: 1..area_count, else 0 (nothing, a non-number, out of range).
std::int32_t ParseBaseNumber(const std::string& answer, std::uint16_t area_count);

// The scan's view of the session.
MailScope MailScopeOf(Session& session);

// The packet writer of the session's packet kind, building in `work_directory` (host path).
std::unique_ptr<PacketWriter> MakePacketWriter(Session& session, MailScope& scope,
                                               const std::string& work_directory);

}  // namespace plim
