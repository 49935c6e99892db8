// The open files of the real file system: a FileHandle over a POSIX descriptor, and the
// opens that make one. Only the POSIX file system (posix_file_system.cpp) uses this.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/file_system.h"

namespace plim {

// Opens `path` exactly as given, as FileSystem::OpenFileOnDisk describes.
Result<File> OpenPosixFile(const std::string& path, const FileOpening& how);
// Appends `text` to `path` (created when missing) through an O_APPEND descriptor.
Status AppendPosixFile(const std::string& path, std::string_view text);
// A nameless scratch file in $TMPDIR (else /tmp); `tmpdir` is that variable's value.
Result<File> OpenPosixScratchFile(const std::string& tmpdir);

}  // namespace plim
