// Stand-ins for the download and upload commands until their own files land: each tells
// the caller the command is not available and returns to the menu.
#include "session/command_stubs.h"

namespace plim {

void DownloadCommand(Session& session, bool all_bases) {
  session.all_bases = all_bases;
  session.io.OutLine("");
  session.io.OutLine("Downloading is not available yet.");
  session.io.PressAnyKey();
}

void UploadCommand(Session& session) {
  session.io.OutLine("");
  session.io.OutLine("Uploading is not available yet.");
  session.io.PressAnyKey();
}

}  // namespace plim
