#include "platform/host_files.h"

#include "platform/posix_file_system.h"

namespace plim {

// The POSIX file system holds no state, so one instance serves every caller. It is never
// destroyed: an exit hook (a test's clean-up of its scratch directory) may still use it
// after the static objects are gone.
FileSystem& HostFileSystem() {
  static FileSystem* const host = MakePosixFileSystem().release();
  return *host;
}

}  // namespace plim
