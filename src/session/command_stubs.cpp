// Stand-in for the upload command until its own file lands: it tells the caller the
// command is not available and returns to the menu.
#include "session/command_stubs.h"

namespace plim {

void UploadCommand(Session& session) {
  session.io.OutLine("");
  session.io.OutLine("Uploading is not available yet.");
  session.io.PressAnyKey();
}

}  // namespace plim
