// The upload command (U) as the main menu calls it. Its real definition lives in
// session/upload_command.h; until that exists, command_stubs.cpp stands in.
#pragma once

#include "session/session.h"

namespace plim {

void UploadCommand(Session& session);

}  // namespace plim
