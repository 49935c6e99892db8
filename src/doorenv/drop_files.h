// The drop files a BBS writes for the door, read into DoorUser. Each format has a parser of
// the file's bytes (pure, used by the tests and the fuzz target) and a reader that opens the
// file named on the command line.
//
// DORINFO#.DEF (text): 1 BBS name, 2-3 sysop first/last name, 4 "COM<n>", 5 speed ("38400
//   BAUD,N,8,1"), 6 ignored, 7-8 caller first/last name (last "NLN": one-word name),
//   9 location, 10 graphics number (emulation), 11 security level, 12 minutes left.
//   The node is the character before ".DEF": a digit 1-9, or a letter A-Z for nodes 10-35.
// DOOR.SYS (text): 1 "COM<n>:", 2 speed, 4 node, 5 locked rate (or N...), 10 name,
//   11 location, 12-13 phones, 14 password (a Linux BBS writes a raw 16-byte digest here),
//   15 level, 19 minutes left, 26 record number; 35 sysop name and 36 alias when present.
// DOOR32.SYS (text): 1 comm type (0 local, 1 serial, 2 telnet), 2 handle (a descriptor;
//   -1 or 0: the caller is on standard input/output), 3 baud, 4 BBS software, 5 user record
//   position, 6 real name, 7 alias, 8 level, 9 minutes left, 10 emulation (number 0-4 or
//   the word ASCII/ANSI/AVATAR/RIP/MAX), 11 node.
// MX_USER.DAT (binary, 658 bytes, length-prefixed texts): 0 record number, 6 level,
//   34 name (30), 66 alias (30), 98 password (20), 152 + 184 city parts, 260 home phone,
//   282 data phone, 498 seconds left (i32).
//
// A field whose line is missing, or (other than the node and level) whose number does not
// read, keeps the value it had (the
// program-start default or an earlier drop file's); texts are cut to their field lengths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "doorenv/line_choice.h"
#include "doorenv/startup_failure.h"
#include "platform/byte_codec.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "terminal/door_user.h"

namespace plim {

inline constexpr std::size_t kMxUserSize = 658;

// Parsers of the file contents. `upper_name` is the drop file's name as the command line
// gave it, upper-cased (DORINFO takes the node from it). `default_password` is the
// configured built-in password DORINFO sets. A node outside 1-255 or a security level that
// does not read is refused (UnusableValueFailure, exit code 1): replacing it by a default
// would give the caller node 1's files or the sysop's level.
std::optional<StartupFailure> ParseDorinfo(std::string_view content, std::string_view upper_name,
                                           std::string_view default_password, DoorUser& user);
std::optional<StartupFailure> ParseDoorSys(std::string_view content, DoorUser& user);
std::optional<StartupFailure> ParseDoor32Sys(std::string_view content, DoorUser& user, LineChoice& line);
void ParseMxUser(const Bytes& content, DoorUser& user);

// The node of a DORINFO file name: the character four places before its end ("DORINFO3.DEF"
// -> 3, "DORINFOA.DEF" -> 10, "DORINFOZ.DEF" -> 35); nullopt when it is neither a digit nor
// a letter, or the name has no node character ("DORINFO.DEF").
std::optional<std::uint8_t> DorinfoNodeFromName(std::string_view upper_name);

// True when the base name of a /D= path is DOOR32.SYS in any case.
bool IsDoor32Name(std::string_view path);

// Where a drop file named on the command line is: `typed_path` as the parameter gave it
// (DOS or Linux form), mapped through the drive settings and found in any case.
struct DropFileName {
  std::string typed_path;
  const PathMap* paths = nullptr;  // null: the path is used as a host path
};

// The readers, through `fs`. A name that is empty or a file that cannot be opened gives the failure
// "Unable To Open " + the upper-cased name + "!" (exit code 2).
std::optional<StartupFailure> ReadDorinfo(FileSystem& fs, const DropFileName& name,
                                          std::string_view default_password, DoorUser& user);
std::optional<StartupFailure> ReadDoorSys(FileSystem& fs, const DropFileName& name, DoorUser& user);
std::optional<StartupFailure> ReadDoor32Sys(FileSystem& fs, const DropFileName& name, DoorUser& user,
                                            LineChoice& line);
std::optional<StartupFailure> ReadMxUser(FileSystem& fs, const DropFileName& name, DoorUser& user);

}  // namespace plim
