// Copying one file for a local transfer, with the door's result codes:
// 0 copied, 1 source and destination are the same file, 2 the source cannot be opened,
// 3 the destination cannot be opened, 4 an error while copying. A failed copy removes the
// partial destination it created.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace plim {

enum class CopyResult { kCopied = 0, kSameFile = 1, kSourceError = 2, kDestinationError = 3, kCopyError = 4 };

// Both are host paths (resolved case-insensitively).
CopyResult CopyFileForTransfer(FileSystem& fs, std::string_view source, std::string_view destination);

// The caller-visible line of a failed copy (" Source and destination are the same", ...);
// empty for kCopied.
std::string_view CopyErrorText(CopyResult result);

}  // namespace plim
