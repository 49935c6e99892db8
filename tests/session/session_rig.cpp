/*
 * Sets up door I/O, then loads the session that Build must already have created.
 */
#include "session/session_rig.h"

#include "session/main_menu.h"

namespace plim::test {

void SessionRig::Load() {
  SetUpDoorIo(*session);
  LoadSession(*session);
}

}  // namespace plim::test
