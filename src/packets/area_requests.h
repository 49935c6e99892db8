// A reader's requests to change the caller's areas, from a QWK reply packet: the control
// messages to "QWKMAIL" (ADD, DROP) and the QWKE reader's TODOOR.EXT (qwke_area_files.h).
// Both go through the same two steps: an area is added when the caller may read it (the
// access decision of the area list), dropped whatever it is; the caller is told each
// change and the log names it with the request's source. The door keeps one tag per area
// of 1 to 1000, for all its messages: a personal-only scan a reader asks for adds the area
// all the same, and an area above 1000 cannot be added.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "packets/qwke_area_files.h"
#include "packets/reply_context.h"

namespace plim {

// Tags `conference` for the caller when it is a message area he may use. `source` names
// the request in the log ("QWKMAIL", "TODOOR.EXT").
void AddRequestedArea(std::uint16_t conference, std::string_view source, ReplyImportContext& ctx);
// Untags `conference`.
void DropRequestedArea(std::uint16_t conference, std::string_view source, ReplyImportContext& ctx);

// Carries out a TODOOR.EXT: each area command in turn; every other line is logged and
// ignored. A conference that is not an area of the BBS is logged and skipped.
void ApplyQwkeToDoor(const QwkeDoorCommands& commands, ReplyImportContext& ctx);

// Looks for TODOOR.EXT (any case) in `directory`. When it is there and `allowed` (the
// sysop lets callers change areas offline: noconfig off), applies it; when not allowed,
// tells the caller and the log that it was not. False when there is no such file.
bool ApplyQwkeToDoorFile(const std::string& directory, bool allowed, ReplyImportContext& ctx);

}  // namespace plim
