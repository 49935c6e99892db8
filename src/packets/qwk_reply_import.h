// The QWK reply import: the replies of a <root>.MSG reply file posted into the BBS areas
// their conference numbers name (conference n is BBS area n), and the control messages to
// "QWKMAIL" that add ("ADD") or drop ("DROP") an area from the caller's tagged areas.
//
// Each reply: the area must exist, be a message area, not read-only, and granted to the
// caller by HasAccess; it is posted through the one posting path (reply_post.h). A To
// beginning with "@", or a private status byte in an area that allows private mail, makes
// the reply private; the reference number names the message it answers. The text is its
// blocks, 0xE3 as CR, without the blank padding of the last block. In a netmail area the
// first text line "To: zone:net/node[.point]" (and the blank lines after it) gives the
// destination and is removed, as the BBS's own upload reads it. Every reply that is not
// posted is reported with its reason; a reply with an unknown conference is skipped by its
// block count and the import goes on. The file is read in pieces, a reply at a time.
#pragma once

#include "packets/reply_context.h"
#include "packets/reply_source.h"
#include "packets/reply_upload.h"
#include "platform/byte_codec.h"

namespace plim {

// Posts the replies of a reply message file.
void ImportQwkMessages(const ReplySource& msg_file, ReplyImportContext& ctx);
inline void ImportQwkMessages(const Bytes& msg_file, ReplyImportContext& ctx) {
  ImportQwkMessages(MemoryReplySource(msg_file), ctx);
}

// The whole QWK upload: receive <root>.REP into the node's upload directory, unpack it,
// import <root>.MSG, keep the packet in the bad folder when anything was not posted, and
// remove the upload directory.
void ImportQwkReply(ReplyUploadJob& job, ReplyImportContext& ctx);

}  // namespace plim
