// Steps of a caller's session shared by the end-to-end tests: the download questions up to
// the start of the transfer, the way back to the main menu, and a QWK reply archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/e2e_rig.h"

namespace plim::test {

// D, "Y" to the format question, "N" to the logoff question, then waits for the transfer
// to start ("CANCEL."; for Zmodem also the sender's ZRQINIT).
bool AnswerUpToTransfer(E2eDoor& door, int protocol, char command = 'D');

// U, then waits for the door's receiver to start (for Zmodem its ZRINIT).
bool StartUpload(E2eDoor& door, int protocol);

// Presses a key at every "Press Any Key To Continue" until the main menu's "Command: ".
bool BackToMenu(E2eDoor& door, int seconds = 30);

struct QwkReply {
  int conference;
  std::string to, subject, text;  // text lines joined by '\n'
  bool is_private = false;
  std::uint32_t reference = 0;  // the number of the message it answers
};

// Writes <dir>/<ROOT>.REP: a ZIP holding <ROOT>.MSG with the replies (stored when `store`,
// so bytes of the texts appear as they are in the archive). True when 7z made it.
bool MakeQwkReplyArchive(const std::string& dir, const std::string& root,
                         const std::vector<QwkReply>& replies, bool store = false);

}  // namespace plim::test
