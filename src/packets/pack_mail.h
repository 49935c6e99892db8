// The mail packer: walks the areas the scan found (or the one area asked for) in ascending
// order, offers every message above the caller's last-read pointer to the packet writer
// and stops at the packet limit.
//
// The limit counts the messages the caller gets (message_selection.h), as the scan counts
// them: other callers' private mail never uses up a caller's packet. While an area is
// packed a progress bar is redrawn in place; when the limit kept mail out of the packet
// "Maximum Package Size Reached" is shown after the area, with a pause to read it (a
// download that did not reach the limit never waits).
//
// No lost mail: the packer never writes to a base. It returns, for every area of which at
// least one message was written, the number of the last message written, and the messages
// to mark received; the download command writes them (CommitLastRead, CommitReceivedMarks)
// only after the packet arrived (or was copied, in a local session). A failed archive or
// transfer thus leaves the mail unread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/area_info.h"
#include "packets/mail_scan.h"
#include "packets/message_selection.h"
#include "packets/packet_writer.h"
#include "platform/status.h"

namespace plim {

// One area's new last-read pointer, to be written after the packet arrived.
struct PendingLastRead {
  std::uint16_t area = 0;
  std::uint32_t msg_num = 0;
  friend bool operator==(const PendingLastRead&, const PendingLastRead&) = default;
};

struct PackResult {
  std::int32_t visited = 0;                // messages visited, left-out ones included
  std::uint32_t written = 0;               // messages written into the packet (the limit counts these)
  bool limit_reached = false;              // the limit kept mail of the caller out
  std::vector<PendingLastRead> last_read;  // in area order
  std::vector<ReceivedMark> received;      // messages to mark received, in packing order
};

// The area as the writers see it; `privileged` makes the private, public, anonymous, alias
// and attach permissions hold whatever the bits say.
PacketArea PacketAreaFrom(const AreaInfo& info, bool privileged);

// Every area of the BBS (1..AreaCount) for the control files: tags from the caller's
// settings, access by HasAccess. Division headings are included, marked as such.
std::vector<PacketArea> AllPacketAreas(MailScope& scope);

// The caller as the writers compare recipients against.
PacketCaller PacketCallerFrom(const MailScope& scope);

// Builds the whole packet: writer.Begin, the areas, writer.Finish. All-areas mode packs the
// areas `scan.valid_bases` marks; one-area mode packs `base_number` when the caller may
// read it. Area 1 is the open area afterwards. A writer failure aborts the packet (its
// files are removed) and is returned.
Result<PackResult> PackMail(CallerView view, MailScope& scope, PacketWriter& writer, PacketFormat format,
                            const ScanResult& scan, bool all_bases, std::int32_t base_number,
                            std::int16_t packet_limit);

// What could not be written after the packet arrived: one text per failure, naming the
// area and the file, for the door log.
using CommitFailures = std::vector<std::string>;

// Writes the pointers PackMail returned (through SetCallerLastRead, so only when
// setlastread is on), then reopens area 1.
CommitFailures CommitLastRead(MailScope& scope, const std::vector<PendingLastRead>& pointers);
// Marks the messages received in their bases (Squish: the header rewritten; *.MSG: the
// attribute byte), each checked by reading it back; then reopens area 1.
CommitFailures CommitReceivedMarks(MailScope& scope, const std::vector<ReceivedMark>& marks);

}  // namespace plim
