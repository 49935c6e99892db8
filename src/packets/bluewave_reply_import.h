// The BlueWave reply import: each record of <root>.UPL names the area by the tag the
// packet presented (an area without an echo tag under its name) and a text file of the
// packet holding the reply's text. Records are posted by the area's style: netmail and
// echomail replies are marked for export with the reply number, origin, PID and MSGID
// kludges; a private flag holds where the area allows private mail; netmail replies get
// their crash/kill-sent/hold/immediate attributes in that order and their destination;
// Internet replies (network type 1 with the gateway configured) go to "UUCP" at the
// gateway with the address as the first text line. The date comes from the record at the
// DOS two-second resolution. Text lines are kept whole. Every reply ends with the
// reader's tear line ("--- " + name) or the door's own line.
//
// Text file names are confined: only a plain name inside the upload directory is opened
// (and deleted once posted); any other record is refused and nothing outside is touched.
#pragma once

#include <string>

#include "packets/bluewave_reply_format.h"
#include "packets/reply_context.h"
#include "packets/reply_upload.h"

namespace plim {

// The door's own last line of a reply whose reader sent no tear-line name.
inline constexpr const char kBlueWaveDoorTagLine[] = "...PLIM  2.00 Beta - DPMI";

// Posts the replies of an index whose text files lie in `directory`.
void ImportBlueWaveMessages(const BlueWaveUplReader& upl, const std::string& directory, ReplyImportContext& ctx);
void ImportBlueWaveMessages(const BlueWaveUpl& upl, const std::string& directory, ReplyImportContext& ctx);

// Finds the index in `directory` (the older layout when a .UPI lies beside it) and posts
// it; false when there is no index.
bool ImportBlueWaveDirectory(const std::string& directory, const std::string& packet_name, ReplyImportContext& ctx);

// The whole BlueWave upload: receive <root>.NEW into the node's upload directory, unpack
// it, import the replies, apply the offline configuration when the caller may change
// areas offline, keep the packet when anything was not posted, remove the directory.
void ImportBlueWaveReply(ReplyUploadJob& job, ReplyImportContext& ctx);

}  // namespace plim
