/*
 * Fills gaps in the caller's record from the node settings and reports that record to the log.
 * ApplyNodeIdentity changes the user in place and WriteSessionStart only reads it, so the identity
 * has to be applied first for the BEGIN line to carry the replaced name.
 */
#include "doorenv/session_start.h"

#include "doorenv/text_rules.h"

namespace plim {

void ApplyNodeIdentity(const NodeControl& node, DoorUser& user) {
  if (user.local_mode) {
    // The match is exact, so a name in other letter case is kept as it is.
    if (user.user_name == "Joe User") {
      user.user_name = doorenv::Cut(node.sysop_first_name + " " + node.sysop_last_name, 40);
      user.alias = user.user_name;
      user.first_name = doorenv::Cut(node.sysop_first_name, 20);
      user.last_name = doorenv::Cut(node.sysop_last_name, 20);
    }
    if (user.security_level == 0) user.security_level = node.sysop_level;
  }
  if (user.bbs_name == kUnsetBbsName) user.bbs_name = doorenv::Cut(node.bbs_name, 30);
}

std::optional<std::string> EmulationName(Emulation emulation) {
  switch (emulation) {
    case Emulation::kAscii:
      return "ASCII";
    case Emulation::kAnsi:
      return "ANSI";
    case Emulation::kAvatar:
      return "AVATAR";
    case Emulation::kRip:
      return "RIP";
    case Emulation::kMax:
      return "MAX";
  }
  // A value outside the five enumerators ends here, and WriteSessionStart then leaves out its
  // emulation line.
  return std::nullopt;
}

void WriteSessionStart(LogSink& log, const DoorUser& user, std::string_view drop_file,
                       std::uint64_t free_memory, std::string_view date_text) {
  log.LogLine("BEGIN " + user.user_name +
              (drop_file.empty() ? std::string(", no drop file") : ", drop file " + std::string(drop_file)));
  log.LogLine("Connection Speed.....: " + std::to_string(user.baud) + " Baud");
  // Integer division rounds down: 1,572,864 bytes are logged as 1 MB.
  log.LogLine("Available Memory.....: " + std::to_string(free_memory / (1024 * 1024)) + " MB");
  if (auto name = EmulationName(user.emulation)) log.LogLine("Terminal Emulation...: " + *name);
  log.LogLine("Active Date..........: " + std::string(date_text));
}

}  // namespace plim
