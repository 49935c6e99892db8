// Hang-up by signal. A BBS hangs up on a door with SIGHUP (the controlling PTY closes, or
// the BBS sends it) or SIGTERM (followed by SIGKILL soon after). Both only set the one
// hang-up flag; the door treats it as carrier loss at its next carrier check, so it never
// ends in the middle of a message-base store.
#pragma once

namespace plim {

// Installs the SIGHUP/SIGTERM handlers and ignores SIGPIPE (a closed caller shows as EPIPE).
void InstallHangupSignals();
// A hang-up signal has arrived.
bool HangupSignalled();
// "SIGHUP" or "SIGTERM": the first hang-up signal that arrived; null when none did.
const char* HangupSignalName();
// Test hooks: raise or clear the flag as the handler would.
void TEST_SetHangupFlag(bool on);

}  // namespace plim
