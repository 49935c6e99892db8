// The QWK reply import: the replies of a <root>.MSG reply file posted into the BBS areas
// their conference numbers name (conference n is BBS area n), and the control messages to
// "QWKMAIL" that add ("ADD") or drop ("DROP") an area from the caller's tagged areas.
//
// Each reply: the area must exist, be a message area, not read-only, and granted to the
// caller by HasAccess. Echomail replies are marked for export, answer their reference
// number, carry the area's address as origin, PID and MSGID kludges, and add the area's
// tag to the echo-toss log once stored. A To beginning with "@", or a private status byte
// in an area that allows private mail, makes the reply private. The From follows the
// area's style (real name or alias). Text blocks are stored whole, 0xE3 as CR, and a CR
// ends the text. Every reply that is not posted is reported with its reason; a reply with
// an unknown conference is skipped by its block count and the import goes on.
#pragma once

#include "packets/reply_context.h"
#include "packets/reply_upload.h"
#include "platform/byte_codec.h"

namespace plim {

// Posts the replies held in the bytes of a reply message file.
void ImportQwkMessages(const Bytes& msg_file, ReplyImportContext& ctx);

// The whole QWK upload: receive <root>.REP into the node's upload directory, unpack it,
// import <root>.MSG, keep the packet in the bad folder when anything was not posted, and
// remove the upload directory.
void ImportQwkReply(ReplyUploadJob& job, ReplyImportContext& ctx);

}  // namespace plim
