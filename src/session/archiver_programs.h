// The archivers a caller can use: an archiver is offered only when the program plim.ini
// names for it (its key, or the built-in default) is found along PATH - for ZIP also the
// separate unpacker. A program that is missing never ends the session: it is logged, and a
// caller whose archiver is missing is told so when he downloads or uploads, with every
// setting he made kept (he picks another archiver in the configuration menu).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/door_config.h"
#include "session/session.h"

namespace plim {

struct ArchiverPrograms {
  std::string packer;    // full path of the packing program
  std::string unpacker;  // ZIP: its own unpacker; the others pack and unpack
};

// The programs of archiver `code` (0 ZIP, 2 LHA, 3 RAR, 4 ARJ) along `path_env`. Nothing
// for a code outside the table or a program not found; `missing` then names it with its
// plim.ini key ("lha.exe (lhacompress)"). A name with '*' or '?' is never found.
std::optional<ArchiverPrograms> LocateArchiverPrograms(FileSystem& fs, const DoorConfig& config, int code,
                                                       std::string_view path_env,
                                                       std::string* missing = nullptr);

// The codes whose programs are found, in the order of the archiver screen (Z, L, A, R).
std::vector<int> AvailableArchivers(FileSystem& fs, const DoorConfig& config, std::string_view path_env);

// "ZIP", "LHA", "RAR", "ARJ"; "" for a code outside the table.
std::string ArchiverName(int code);

// The process's PATH.
std::string ProgramSearchPath(FileSystem& fs);

// Finds the programs of the caller's archiver: ArchiverPath and UnarchiverPath, both empty
// (and the log told which program is missing) when they are not found. True when found.
bool FindArchiverPrograms(Session& session);

// Before a download (`for_upload` false: the packer is needed) or an upload (the unpacker):
// the program found at start-up is still there, or else the caller's archiver is looked up
// again (the sysop may have installed it since). Missing: the caller is told (the sysop
// finds the program in the log) and waits for a key; false, and nothing the caller set is
// changed.
bool ArchiverReady(Session& session, bool for_upload);

}  // namespace plim
