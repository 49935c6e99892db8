// The configuration menu (main menu C) and its option prompts: bulletins to include (O),
// resetting last-read pointers (R), the packet limit of this session (L), the tagged areas
// (D), the archiver (P), the transfer protocol (S) and the Extended QWK switch (E, shown
// beside the list with its state); Q returns to the main menu. Nothing
// is written to disk here: the caller's choices are saved with the settings at the main
// menu's Q; the packet limit lasts for this session only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "session/session.h"

namespace plim {

void ConfigurationMenu(Session& session);
// The menu's screen, as each round of ConfigurationMenu draws it.
void DrawConfigurationMenu(Session& session);

// Turns the QWKE files of the caller's QWK packets (whole names and subjects, the area list
// for the reader) off when they are on, and on when they are off.
void ToggleQwke(Session& session);

// Z, Y or X: protocol 0, 2 or 1.
void PickProtocol(Session& session);
// Z, L, A or R: archiver 0, 2, 4 or 3, offering only the archivers whose programs are found
// (archiver_programs.h); then the programs are found (FindArchiverPrograms). With none
// found the caller is told, the log names the keys, and his choice stays as it was.
void PickArchiver(Session& session);
// Up to 5 characters; a valid decimal number (optional sign, digits) is the limit, at most
// 32767 (a larger one gives 32767), anything else (the empty answer included) gives 500.
void AskPacketLimit(Session& session);
void PickBulletins(Session& session);

// Reads keys until Y, N or Enter, echoes it (CR for Enter); true only for Y.
bool AskYesNo(DoorIo& io);

// The packet-limit answer's value: an optional sign and at least one digit, nothing else.
std::optional<std::int16_t> PacketLimitAnswer(std::string_view answer);

}  // namespace plim
