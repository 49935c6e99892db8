/*
 * Drives a caller's session by sending keys and waiting for the text the door answers with, and
 * builds the reply packets that uploads send. The two transfer starters return with the line at
 * the point where an lrzsz program can take over; BackToMenu picks the session up once that
 * program has ended. A prompt that does not come in time yields false, so the test can print the
 * output.
 */
#include "e2e/e2e_flow.h"

#include <cstdlib>

#include "packets/qwk_reply_format.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim::test {

bool AnswerUpToTransfer(E2eDoor& door, int protocol, char command) {
  ScriptedCaller& c = door.caller();
  c.Send(std::string(1, command));
  if (!c.Expect(" format ? ", std::chrono::seconds(15))) return false;
  c.Send("Y");
  if (!c.Expect("(y/N) ?")) return false;
  c.Send("N");
  if (!c.Expect("CANCEL.", std::chrono::seconds(30))) return false;
  // The literal is split because "\x18B" would be read as one hex escape.
  if (protocol == 0)
    return c.Expect(
        "**\x18"
        "B",
        std::chrono::seconds(15));
  return true;
}

bool StartUpload(E2eDoor& door, int protocol) {
  ScriptedCaller& c = door.caller();
  c.Send("U");
  if (!c.Expect("CANCEL.", std::chrono::seconds(15))) return false;
  if (protocol == 0)
    return c.Expect(
        "**\x18"
        "B",
        std::chrono::seconds(15));
  return true;
}

bool BackToMenu(E2eDoor& door, int seconds) {
  ScriptedCaller& c = door.caller();
  // Each pass drains for 200 ms, so seconds * 5 passes make up the wait; pass 25 comes after about
  // 5 seconds, and a limit of 5 or less never reaches it.
  for (int waited = 0; waited < seconds * 5; ++waited) {
    if (waited == 25) {
      // The caller's rz may have read the menu the door drew right after the transfer
      // (lrzsz reads ahead while it waits for the sender's last "OO"): T twice draws it
      // again and leaves the packet kind as it was.
      c.Send("T");
      if (!c.Expect("Command: ", std::chrono::seconds(15))) return false;
      c.Send("T");
    }
    c.Drain(std::chrono::milliseconds(200));
    const std::string unread = c.Unread();
    const auto menu = unread.find("Command: ");
    const auto key = unread.find("Press Any Key To Continue");
    // Whichever prompt comes first in the unread text is handled first.
    if (key != std::string::npos && (menu == std::string::npos || key < menu)) {
      c.Expect("Press Any Key To Continue", std::chrono::milliseconds(0));
      c.Send(" ");
      continue;
    }
    if (menu != std::string::npos) return c.Expect("Command: ", std::chrono::milliseconds(0));
  }
  return false;
}

bool MakeQwkReplyArchive(const std::string& dir, const std::string& root,
                         const std::vector<QwkReply>& replies, bool store) {
  std::string msg(128, ' ');
  msg.replace(0, root.size(), root);
  for (const QwkReply& r : replies) {
    std::string text;
    for (char ch : r.text) text += ch == '\n' ? kQwkLineEnd : ch;
    text += kQwkLineEnd;
    // Rounds up to whole 128-byte blocks: 300 bytes give 3 blocks, padded to 384.
    const std::size_t text_blocks = (text.size() + 127) / 128;
    text.resize(text_blocks * 128, ' ');
    QwkReplyHeader h;
    h.status = r.is_private ? '*' : ' ';
    h.date = "12-22-26";
    h.time = "20:00";
    h.to = r.to;
    h.from = "JIM CALLER";
    h.subject = r.subject;
    h.reference = r.reference;
    // The header takes a block of its own, so 3 text blocks are recorded as 4.
    Bytes header = EncodeQwkReplyHeader(h, r.conference, static_cast<std::int32_t>(text_blocks + 1));
    msg += std::string(header.begin(), header.end()) + text;
  }
  const std::string msg_path = JoinPath(dir, root + ".MSG");
  if (!WriteWholeFile(msg_path, Bytes(msg.begin(), msg.end())).ok()) return false;
  // Changing into the directory first keeps its path out of the archive's entry name.
  const std::string cmd = "cd '" + dir + "' && 7z a -tzip " + (store ? "-mx0 " : "") + "'" + root +
                          ".REP' '" + root + ".MSG' >/dev/null 2>&1";
  const bool ok = std::system(cmd.c_str()) == 0;
  (void)RemoveFile(msg_path);
  return ok;
}

}  // namespace plim::test
