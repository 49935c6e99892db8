// The errorlevels the door returns to the BBS. The BBS's door configuration branches on
// them, so the numbers are part of the door's outside interface.
#pragma once

namespace plim::exit_code {

// Normal end; also the usage screen, a remote start without carrier, the sysop's eject and
// drop keys, and the automatic logoff after a download.
inline constexpr int kNormal = 0;
// A forcing switch with a bad number; the serial port cannot be opened.
inline constexpr int kBadSwitchOrPort = 1;
// The drop file cannot be opened.
inline constexpr int kDropFileMissing = 2;
// Carrier lost while the door waits for a key.
inline constexpr int kCarrierLost = 3;
// The caller's time ran out.
inline constexpr int kTimeUp = 4;
// The caller was inactive too long.
inline constexpr int kInactive = 5;
// A needed file is missing: node control file, its home directory, the /F= file, the work
// directory.
inline constexpr int kFileMissing = 6;
// A read error in the BBS's area index or last-user file.
inline constexpr int kBbsReadError = 100;
// The BBS's class file has the wrong identifier.
inline constexpr int kBadClassFile = 254;
// Any other fatal error written to the error log.
inline constexpr int kFatal = 255;

}  // namespace plim::exit_code
