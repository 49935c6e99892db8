// Giving a finished message file its number without ever replacing another writer's file:
// the temporary file is hard-linked to the target name, which fails when the name exists
// (a BBS, a tosser or another node stored that number first). File systems without hard
// links get the same exclusion from an exclusive create of the target followed by a rename
// over that placeholder.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace plim {

enum class FidoStoreResult { kStored, kTaken, kFailed };

// Moves `from` to `to` (both host paths) unless `to` exists. On kFailed `*error` explains.
// `from` is gone only after kStored.
FidoStoreResult StoreFileExclusive(FileSystem& fs, const std::string& from, const std::string& to,
                                   std::string* error);

// A file named exactly `path` exists (no case resolution: a cheap probe).
bool ExactFileExists(FileSystem& fs, const std::string& path);

}  // namespace plim
