// The mail scan before a download: which of the caller's areas hold new mail, one table row
// per area with new messages, the totals and what fits under the packet limit.
//
// Screen:
//        Base               Highest          LastRead             UnRead
//   ---------------------------------------------------------------------- (rule)
//      1.MUFFIN               120               100                 20
//   Searching...<CR>         (an area without new mail; the next output overwrites it)
//   Total messages: 20 / Package Size set to : 500 / You will receive 20 messages
//
// The unread count of an area is the number of messages above the caller's pointer that
// his packet of the scope's format would hold (message_selection.h): the same rule the
// packer packs and limits by, so "You will receive" is what arrives. Areas are shown by the
// name the packet presents them under (the echo tag, else the area's name).
//
// A last-read pointer above the area's highest message number is lowered to it at once
// (the BBS's files are mended even when the caller then declines the download). Nothing
// else is written: the packer keeps the new pointers until the packet arrived.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/access_control.h"
#include "bbsdata/bbs_data.h"
#include "bbsdata/bbs_diagnostics.h"
#include "bbsdata/open_area.h"
#include "doorenv/caller_settings.h"
#include "packets/message_selection.h"
#include "terminal/caller_view.h"

namespace plim {

// What the scan and the packer need of the session: the BBS with its one open area, the
// caller's saved settings (tags, name, alias) and the caller as the access check sees them.
struct MailScope {
  BbsData& bbs;
  CurrentArea& area;
  const UserSettings& settings;
  std::int32_t caller_level = 0;  // the level HasAccess compares
  CallerAccess caller;
  BbsDiagnostics diag;
  bool set_last_read = true;                 // setlastread: pointers are written only when on
  PacketFormat format = PacketFormat::kQwk;  // the packet the scan counts for
};

// The scan's findings, handed to the packer.
struct ScanResult {
  bool has_mail = false;
  std::uint32_t total = 0;        // ScanTotal: the sum of the table's unread counts
  std::vector<bool> valid_bases;  // all-areas mode: entry i true when area i has new mail
};

// Whether the caller may use area `n`: a message area (not a division heading) that
// HasAccess grants. Leaves area `n` loaded in the area index.
bool CallerMayRead(MailScope& scope, std::uint16_t n);

// Scans every tagged, readable area (all_bases) or the area `base_number` and shows the
// table and the totals; with no new mail shows "No Messages to pack" and waits for a key.
// The one-area scan checks access too: an area the caller may not read shows no row and
// counts as empty.
ScanResult ScanMail(CallerView view, MailScope& scope, bool all_bases, std::int32_t base_number,
                    std::int16_t packet_limit);

// One row of the scan table (without the line end).
std::string ScanRow(std::uint16_t area, const std::string& tag, std::uint32_t hi_num, std::uint32_t last_read,
                    std::uint32_t unread);

}  // namespace plim
