// DOOR32.SYS: one value per line; see drop_files.h. Read leniently, as BBSes write it:
// CR LF or LF, a trailing empty line, the emulation as a number or a word.
#include "doorenv/drop_file_lines.h"
#include "doorenv/drop_file_open.h"
#include "doorenv/drop_files.h"
#include "doorenv/text_rules.h"

namespace plim {

namespace {

using doorenv::Cut;
using doorenv::ReadFieldNumber;

std::optional<Emulation> EmulationOf(const std::string& line) {
  if (auto n = ReadFieldNumber(line, 0, 255)) return static_cast<Emulation>(*n);
  static constexpr struct {
    const char* word;
    Emulation emulation;
  } kWords[] = {{"ASCII", Emulation::kAscii}, {"ANSI", Emulation::kAnsi}, {"AVATAR", Emulation::kAvatar},
                {"AVT", Emulation::kAvatar},  {"RIP", Emulation::kRip},   {"MAX", Emulation::kMax}};
  std::string t = TrimBlanks(line);
  for (const auto& w : kWords)
    if (doorenv::EqualsIgnoreCase(t, w.word)) return w.emulation;
  return std::nullopt;
}

// Lines 1 and 2: the connection. A handle above 0 is an inherited descriptor; -1, 0 or
// no number means the caller is on standard input/output.
void ReadConnection(const DropFileLines& f, DoorUser& user, LineChoice& line) {
  auto type = f.Line(1) ? ReadFieldNumber(*f.Line(1), 0, 2) : std::nullopt;
  if (!type) return;  // no known comm type: the connection stays as it was
  if (*type == 0) {
    user.local_mode = true;
    user.com_port = 0;
    line = LineChoice{LineKind::kLocal, -1, false};
    return;
  }
  std::int64_t handle = -1;
  if (auto s = f.Line(2)) handle = ReadFieldNumber(*s, -1, 0x7FFFFFFF).value_or(-1);
  user.local_mode = false;
  // ComPort only says "remote" here (and names the descriptor when it fits in a byte).
  user.com_port = handle > 0 ? doorenv::ComPortFromNumber(handle) : 1;
  if (handle <= 0) {
    line = LineChoice{LineKind::kStdio, -1, false};
  } else if (*type == 2) {
    line = LineChoice{LineKind::kSocket, static_cast<int>(handle), true};
  } else {
    line = LineChoice{LineKind::kSerial, static_cast<int>(handle), false};
  }
}

}  // namespace

std::optional<StartupFailure> ParseDoor32Sys(std::string_view content, DoorUser& user, LineChoice& line) {
  DropFileLines f = DropFileLines::Split(content);
  ReadConnection(f, user, line);
  if (auto s = f.Line(3)) {
    if (auto baud = ReadFieldNumber(*s, 0, 0xFFFFFFFFLL)) user.baud = static_cast<std::uint32_t>(*baud);
  }
  if (auto s = f.Line(5)) {
    if (auto record = ReadFieldNumber(*s, 0, 65535)) user.record_number = static_cast<std::uint16_t>(*record);
  }
  if (auto s = f.Line(6)) {
    std::string name = TrimBlanks(*s);
    if (!name.empty()) user.user_name = Cut(name, 40);
  }
  std::string alias = TrimBlanks(f.Line(7).value_or(""));
  user.alias = alias.empty() ? user.user_name : Cut(alias, 40);
  // A level or node that does not read is refused, never replaced by a default.
  if (auto s = f.Line(8)) {
    auto level = ReadFieldNumber(*s, 0, 65535);
    if (!level) return UnusableValueFailure("DOOR32.SYS line 8", "security level", *s, "a level 0-65535");
    user.security_level = static_cast<std::uint16_t>(*level);
  }
  if (auto s = f.Line(9)) {
    if (auto minutes = ReadFieldNumber(*s, -32768, 65535))
      user.SetMinutesLeft(static_cast<std::int32_t>(*minutes));
  }
  if (auto s = f.Line(10)) {
    if (auto e = EmulationOf(*s)) {
      user.emulation = *e;
      user.drop_file_emulation = *e;
    }
  }
  if (auto s = f.Line(11)) {
    auto node = ReadFieldNumber(*s, doorenv::kMinNode, doorenv::kMaxNode);
    if (!node) return UnusableValueFailure("DOOR32.SYS line 11", "node", *s, "a node number 1-255");
    user.node = static_cast<std::uint8_t>(*node);
  }
  doorenv::SplitUserName(user);
  return std::nullopt;
}

std::optional<StartupFailure> ReadDoor32Sys(FileSystem& fs, const DropFileName& name, DoorUser& user,
                                            LineChoice& line) {
  std::string upper;
  Result<Bytes> bytes = LoadDropFile(fs, name, &upper);
  if (!bytes.ok()) return DropFileFailure(fs, name);
  return ParseDoor32Sys(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), user,
                        line);
}

}  // namespace plim
