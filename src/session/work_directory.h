// The node's work directory, where packets are built: emptying it, and what is wrong with
// it when the door cannot use it.
#pragma once

#include <string>

#include "session/session.h"

namespace plim {

// Deletes every regular, non-hidden file of `directory` (subdirectories, links and dot
// files are left alone). Nothing is deleted when `directory` itself is a symbolic link.
void CleanWorkDirectory(FileSystem& fs, const std::string& directory);

// What is wrong with the work directory, for the start-up failure's log line: the setting,
// its host path, and the fix.
std::string WorkDirectoryProblem(const Session& session);

}  // namespace plim
