// File helpers of the door on door paths (drive letters through the PathMap, any case on
// disk): existence tests, erase, directories and the block copy with its result codes.
// Nothing here changes the process's current directory.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace plim {

// A regular file of that name exists (directories do not count).
bool FileExists(FileSystem& fs, const PathMap& paths, std::string_view name);
// True when the file was erased.
bool DeleteFile(FileSystem& fs, const PathMap& paths, std::string_view name);
// The path (without its trailing '\') names a directory.
bool DirExists(FileSystem& fs, const PathMap& paths, std::string_view path);
// Creates the directory (without its trailing '\') unless it exists; its parent must exist.
void MakeDir(FileSystem& fs, const PathMap& paths, std::string_view path);

enum CopyResult : std::uint8_t {
  kCopied = 0,
  kCopySameName = 1,       // source and destination are the same text; nothing done
  kCopyNoSource = 2,       // the source cannot be opened
  kCopyNoDestination = 3,  // the destination cannot be created
  kCopyShortBlock = 4,     // a block was not read or written completely
};
// Copies in blocks of 2048 bytes; both names trimmed of blanks.
std::uint8_t CopyFile(FileSystem& fs, const PathMap& paths, std::string_view source,
                      std::string_view destination);

}  // namespace plim
