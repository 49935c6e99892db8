// The real file system: every primitive of FileSystem over the host's POSIX calls. main
// makes one and passes it down; tools and test set-up that run no session use the one
// HostFileSystem() gives (host_files.h).
#pragma once

#include <memory>

#include "platform/file_system.h"

namespace plim {

std::unique_ptr<FileSystem> MakePosixFileSystem();

}  // namespace plim
