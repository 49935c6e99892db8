// LocalDoor: the real door (the `plim` of the build tree) in a local session, as the sysop
// runs it at the BBS's console: started in its start directory with the DOOR.SYS of a
// local caller (COM0) in a terminal of its own, driven by keys and read from the screen.
// D copies the packet into DstPath; U takes the reply file by copy from the path typed
// in. The installation (BBS, plim.ini, NODE<n>.CTL, plimuser.dat, DOOR.SYS) is an E2eDoor
// of DropKind::kLocalDoorSys.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "e2e/e2e_rig.h"
#include "support/tmux_session.h"

namespace plim::test {

class LocalDoor {
 public:
  explicit LocalDoor(const E2eDoor& door) : door_(door) {}
  ~LocalDoor();

  // One session: starts the door, runs the command, quits with Q (exit code 0 expected).
  // Download: D with every tagged area; the archive it copied to DstPath, "" on failure.
  std::string Download();
  // Upload: U with `reply_file`; true when the door logged the replies it posted.
  bool Upload(const std::string& reply_file);

  // What went wrong, with the door's screen and log.
  const std::string& error() const { return error_; }

 private:
  bool Start();
  bool Quit();
  bool Fail(const std::string& what);
  // Presses a key at every "Press Any Key" until the main menu shows and `done` holds.
  bool BackToMenu(const std::function<bool()>& done);

  const E2eDoor& door_;
  std::unique_ptr<TmuxSession> tmux_;
  std::string error_;
  int sessions_ = 0;
};

}  // namespace plim::test
