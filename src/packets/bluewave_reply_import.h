// The BlueWave reply import: each record of <root>.UPL names the area by the tag the
// packet presented (bluewave_area_tags.h) and a text file of the packet holding the
// reply's text; it is posted through the one posting path (reply_post.h). A private flag
// asks for a private reply; the reply number names the message answered; netmail replies
// get their destination and their crash/kill-sent/hold/immediate attributes in that
// order; Internet replies (network type 1 with the gateway configured) go to "UUCP" at
// the gateway with the address as the first text line. The date comes from the record at
// the DOS two-second resolution. Text lines are kept whole. A reply outside echomail ends
// with the reader's tear line ("--- " + name) or the door's own line; an echomail reply
// with the reader's tear line and the origin line. The index is read a record at a time
// and each text file in bounded pieces.
//
// Text file names are confined: only a plain name inside the upload directory is opened;
// any other record is refused and nothing outside is touched. The files are left where
// they are: the node's upload directory that holds them is removed after the upload.
#pragma once

#include <string>

#include "packets/bluewave_reply_format.h"
#include "packets/reply_context.h"
#include "packets/reply_upload.h"

namespace plim {

// The door's own last line of a reply whose reader sent no tear-line name.
inline constexpr const char kBlueWaveDoorTagLine[] = "...PLIM  2.00 Beta - DPMI";

// Posts the replies of an index whose text files lie in `directory`.
void ImportBlueWaveMessages(const BlueWaveUplReader& upl, const std::string& directory,
                            ReplyImportContext& ctx);
void ImportBlueWaveMessages(const BlueWaveUpl& upl, const std::string& directory, ReplyImportContext& ctx);

// Finds the index in `directory` (the older layout when a .UPI lies beside it) and posts
// it; false when there is no index.
bool ImportBlueWaveDirectory(const std::string& directory, const std::string& packet_name,
                             ReplyImportContext& ctx);

// The whole BlueWave upload: receive <root>.NEW into the node's upload directory, unpack
// it, import the replies, apply the offline configuration when the caller may change
// areas offline, keep the packet when anything was not posted, remove the directory.
void ImportBlueWaveReply(ReplyUploadJob& job, ReplyImportContext& ctx);

}  // namespace plim
