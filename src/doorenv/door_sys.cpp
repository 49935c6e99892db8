// DOOR.SYS: one value per line, read in two passes; see drop_files.h.
#include "doorenv/drop_file_lines.h"
#include "doorenv/drop_file_open.h"
#include "doorenv/drop_files.h"
#include "doorenv/text_rules.h"

namespace plim {

namespace {

using doorenv::Cut;
using doorenv::ReadFieldNumber;

// First pass: the fields at fixed line numbers. A node or a level that does not read is
// refused: the defaults are node 1 (another caller's files) and the sysop's level.
std::optional<StartupFailure> ReadNumberedLines(const DropFileLines& f, DoorUser& user) {
  if (auto s = f.Line(1)) {
    if (auto port = doorenv::ReadComPortNumber(*s)) user.com_port = doorenv::ComPortFromNumber(*port);
    user.local_mode = user.com_port == 0;
  }
  if (auto s = f.Line(2)) {
    if (auto baud = ReadFieldNumber(*s, 0, 0xFFFFFFFFLL)) user.baud = static_cast<std::uint32_t>(*baud);
  }
  if (auto s = f.Line(4)) {
    auto node = ReadFieldNumber(*s, doorenv::kMinNode, doorenv::kMaxNode);
    if (!node) return UnusableValueFailure("DOOR.SYS line 4", "node", *s, "a node number 1-255");
    user.node = static_cast<std::uint8_t>(*node);
  }
  if (auto s = f.Line(5)) {
    std::string t = TrimBlanks(*s);
    bool none = !t.empty() && (t[0] == 'N' || t[0] == 'n');
    if (!none) {
      if (auto rate = ReadFieldNumber(t, 0, 0xFFFFFFFFLL))
        user.locked_baud = static_cast<std::uint32_t>(*rate);
    }
  }
  // An empty name line reads like a missing one: the caller keeps a name to be found by.
  if (auto s = f.Line(10); s && !TrimBlanks(*s).empty()) user.user_name = Cut(TrimBlanks(*s), 40);
  if (auto s = f.Line(11)) user.city = Cut(TrimBlanks(*s), 40);
  if (auto s = f.Line(12)) user.home_phone = Cut(TrimBlanks(*s), 15);
  if (auto s = f.Line(13)) user.data_phone = Cut(TrimBlanks(*s), 15);
  // The password is taken as written: a digest's bytes are all significant.
  if (auto s = f.Line(14)) user.password = Cut(*s, 40);
  if (auto s = f.Line(15)) {
    auto level = ReadFieldNumber(*s, 0, 65535);
    if (!level) return UnusableValueFailure("DOOR.SYS line 15", "security level", *s, "a level 0-65535");
    user.security_level = static_cast<std::uint16_t>(*level);
  }
  if (auto s = f.Line(19)) {
    if (auto minutes = ReadFieldNumber(*s, -32768, 65535))
      user.SetMinutesLeft(static_cast<std::int32_t>(*minutes));
  }
  // Line 20: "GR" graphics (ANSI), "RIP", anything else ("NG", "7E") plain text. Only for
  // a terminal that answers no probe; the session's emulation comes from the probes.
  if (auto s = f.Line(20); s && !TrimBlanks(*s).empty()) {
    const std::string g = doorenv::UpperAscii(TrimBlanks(*s));
    user.drop_file_emulation = g == "GR"    ? Emulation::kAnsi
                               : g == "RIP" ? Emulation::kRip
                                            : Emulation::kAscii;
  }
  if (auto s = f.Line(26)) {
    if (auto record = ReadFieldNumber(*s, 0, 65535)) user.record_number = static_cast<std::uint16_t>(*record);
  }
  return std::nullopt;
}

}  // namespace

std::optional<StartupFailure> ParseDoorSys(std::string_view content, DoorUser& user) {
  // DOOR.SYS names no BBS; the node control file's name replaces this one at start-up.
  user.bbs_name = kUnsetBbsName;
  DropFileLines f = DropFileLines::SplitDoorSys(content);
  if (auto refused = ReadNumberedLines(f, user)) return refused;
  // Second pass: the lines of the longer form, counted to the end of the file.
  if (auto s = f.Line(35); s && !TrimBlanks(*s).empty()) user.sysop_name = Cut(TrimBlanks(*s), 30);
  // Fewer than 36 lines, or an empty alias line: the alias is the name.
  std::string alias = TrimBlanks(f.Line(36).value_or(""));
  user.alias = alias.empty() ? user.user_name : Cut(alias, 40);
  doorenv::SplitUserName(user);
  return std::nullopt;
}

std::optional<StartupFailure> ReadDoorSys(FileSystem& fs, const DropFileName& name, DoorUser& user) {
  std::string upper;
  Result<Bytes> bytes = LoadDropFile(fs, name, &upper);
  if (!bytes.ok()) return DropFileFailure(fs, name);
  return ParseDoorSys(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), user);
}

}  // namespace plim
