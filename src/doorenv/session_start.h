// The pieces of the door's start-up sequence around the caller that need no terminal: the
// node's identity applied to the caller (sysop name in local sessions, the BBS name), the
// session-start lines of the door log, and the texts of the ANSI question that the session
// asks when terminal detection found no emulation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/log_sink.h"
#include "doorenv/node_control.h"
#include "terminal/door_user.h"

namespace plim {

// After ParseCommandLine. In a local session (user.local_mode): a UserName still "Joe User"
// becomes the sysop's first + " " + last name from the node control file (Alias too,
// FirstName/LastName the two names), and a SecurityLevel of 0 becomes the sysop level.
// In every session a BbsName still "The_BBS" becomes the node file's BBS name (cut to 30).
void ApplyNodeIdentity(const NodeControl& node_control, DoorUser& user);

// "ASCII", "ANSI", "AVATAR", "RIP", "MAX" for emulations 0..4; nullopt for other values.
std::optional<std::string> EmulationName(Emulation emulation);

// The session-start lines, in order: "BEGIN <caller's name>, drop file <drop_file>" (or
// "..., no drop file"); "Connection Speed.....: <baud> Baud";
// "Available Memory.....: <free_memory in MB> MB"; "Terminal Emulation...: <name>" (only for
// emulations 0..4); "Active Date..........: <date_text>".
void WriteSessionStart(LogSink& log, const DoorUser& user, std::string_view drop_file,
                       std::uint64_t free_memory, std::string_view date_text);

// The ANSI question, shown after 50 empty lines in light grey on black while the emulation
// is ASCII; the last text has no line end. Y turns ANSI on, N keeps ASCII, any other key
// logs kAnsiRetryLogLine and runs the detection again (after 5 seconds).
inline constexpr std::array<const char*, 4> kAnsiQuestionLines = {
    "ANSI  graphics capabilities could not be detected in your terminal",
    "program. This program has features that use special cursor control",
    "routines that requires the user to have ANSI graphics capabilities.",
    "",
};
inline constexpr const char* kAnsiQuestionPrompt = "Do you wish to attempt to force ANSI graphics on? [Y/N] ";
inline constexpr const char* kAnsiRetryLogLine = "Restarting graphics autodetection procedure";
inline constexpr int kAnsiQuestionBlankLines = 50;

}  // namespace plim
