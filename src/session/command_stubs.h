// The download (D, S) and upload (U) commands as the main menu calls them. Their real
// definitions live in session/download_command.h and session/upload_command.h; until those
// exist, command_stubs.cpp stands in.
#pragma once

#include "session/session.h"

namespace plim {

void DownloadCommand(Session& session, bool all_bases);
void UploadCommand(Session& session);

}  // namespace plim
