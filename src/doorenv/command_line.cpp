/*
 * Turns the door's parameters into a ready `user`, `node_control` and `line` in two stages.
 * Drop-file and mode switches change `user` and `line` at once, in the order given, while the
 * number and name switches are only checked and parked in ForcedValues. After the loop the parked
 * values go over what the drop file said, so their position does not matter. The node must be
 * final before the node control file is read, and the speed is forced only after that read. Any
 * bad switch or failure returns at once, leaving earlier changes in place.
 */
#include "doorenv/command_line.h"

#include <cstdint>

#include "doorenv/drop_files.h"
#include "doorenv/node_control_reader.h"
#include "doorenv/text_rules.h"
#include "platform/file.h"

namespace plim {

namespace {

using doorenv::Cut;
using doorenv::UpperAscii;

// The forced values of the switches; a value of "all ones" (-1, or 65535 for the 16-bit
// ones) counts as not given.
struct ForcedValues {
  std::uint16_t node = 0xFFFF;
  // Zero also counts as not given here, so /S0 keeps the drop file's speed.
  std::uint32_t baud = 0;
  std::uint32_t user_number = 0xFFFFFFFF;
  std::uint32_t level = 0xFFFFFFFF;
  std::uint16_t minutes = 0xFFFF;
  std::uint16_t event = 0xFFFF;
  std::string name;
};

// A forced number: a 16-bit value takes -32768..65535, a 32-bit one the signed and unsigned
// 32-bit ranges; negative numbers wrap as the two's complement.
std::optional<std::uint16_t> Forced16(const std::string& v) {
  // Wrapping makes -1 into 65535, the "not given" mark, so /T-1 leaves the drop file's minutes
  // alone, while -5 becomes 65531.
  auto n = doorenv::ReadPlainNumber(v, -32768, 65535);
  if (!n) return std::nullopt;
  return static_cast<std::uint16_t>(*n);
}
std::optional<std::uint32_t> Forced32(const std::string& v) {
  auto n = doorenv::ReadPlainNumber(v, -2147483648LL, 4294967295LL);
  if (!n) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

// The value arrives already upper-cased, so the typed case is lost and ProperCaseName alone
// decides the capitals: "/Zfirst_last" comes in as "FIRST_LAST" and is passed on as "FIRST LAST".
std::string ForcedName(const std::string& value) {
  std::string name = value;
  for (char& c : name)
    if (c == '_') c = ' ';
  return doorenv::ProperCaseName(name);
}

std::string AlternateHostPath(FileSystem& fs, const CommandLineContext& context, const std::string& typed) {
  return fs.ResolveCase(context.paths ? context.paths->ToHost(typed) : typed);
}

CommandLineResult Fatal(StartupFailure f) {
  return {StartAction::kFatal, std::move(f), {}};
}

}  // namespace

CommandLineResult ParseCommandLine(FileSystem& fs, const std::vector<std::string>& args,
                                   const CommandLineContext& context, DoorUser& user,
                                   NodeControl& node_control, LineChoice& line) {
  // The start-up defaults have local mode on; clearing it first makes a session remote unless a
  // switch or drop file says otherwise.
  user.local_mode = false;
  ForcedValues forced;
  std::string drop_file;
  if (args.empty()) return {StartAction::kShowUsage, std::nullopt, {}};

  for (const std::string& arg : args) {
    std::string upper = UpperAscii(arg);
    // The length test also protects the reads of upper[1] and substr(2) below.
    if (upper.size() < 2 || (upper[0] != '/' && upper[0] != '-'))
      return {StartAction::kShowUsage, std::nullopt, {}};
    const std::string value = upper.substr(2);
    // Values start right after the letter ("/N5" gives "5"), but paths skip one more character,
    // the "=", and keep their typed case. "/D" and "/D=" both give an empty path.
    const std::string path = arg.size() > 3 ? arg.substr(3) : std::string();
    const DropFileName drop{path, context.paths};
    std::optional<StartupFailure> failure;
    switch (upper[1]) {
      case '?':
      case 'H':
        return {StartAction::kShowUsage, std::nullopt, {}};
      case 'D':
        if (IsDoor32Name(path)) {
          failure = ReadDoor32Sys(fs, drop, user, line);
        } else {
          // DOOR.SYS says nothing about the descriptor, so a choice left by an earlier DOOR32.SYS
          // switch must be dropped.
          line = LineChoice{};
          failure = ReadDoorSys(fs, drop, user);
        }
        break;
      case 'R':
        line = LineChoice{};
        failure = ReadDorinfo(fs, drop, context.default_password, user);
        break;
      case 'M':
        failure = ReadMxUser(fs, drop, user);
        break;
      case 'N':
        // Only a node the door can use: its low 8 bits would name another node's files.
        if (auto n = doorenv::ReadPlainNumber(value, doorenv::kMinNode, doorenv::kMaxNode))
          forced.node = static_cast<std::uint16_t>(*n);
        else
          failure = BadNumberFailure("Error In Forced Node Number: ", value);
        break;
      case 'S':
        if (auto n = Forced32(value))
          forced.baud = *n;
        else
          failure = BadNumberFailure("Error In Forced Baud Rate: ", value);
        break;
      case 'U':
        if (auto n = Forced32(value))
          forced.user_number = *n;
        else
          failure = BadNumberFailure("Error In Forced User Number: ", value);
        break;
      case 'A':
        if (auto n = Forced32(value))
          forced.level = *n;
        else
          failure = BadNumberFailure("Error In Forced Security Level: ", value);
        break;
      case 'T':
        if (auto n = Forced16(value))
          forced.minutes = *n;
        else
          failure = BadNumberFailure("Error In Forced Online Time: ", value);
        break;
      case 'E':
        if (auto n = Forced16(value))
          forced.event = *n;
        else
          failure = BadNumberFailure("Error In Forced Event Time: ", value);
        break;
      case 'Z':
        forced.name = ForcedName(value);
        break;
      case 'F':
        user.alternate_file = Cut(UpperAscii(path), 80);
        // An empty path fails without a lookup; otherwise the mapped host path has to be a regular
        // file.
        if (path.empty() || !fs.IsRegularFile(AlternateHostPath(fs, context, path)))
          failure = AlternateMissingFailure(path, AlternateHostPath(fs, context, path));
        break;
      case 'L':
        // A later drop file can undo this: "/L /D=DOOR.SYS" with a nonzero port ends remote, the
        // reverse order stays local.
        user.local_mode = true;
        break;
      case 'O':
        user.local_mode = false;
        break;
      case 'X':
        user.exit_signal = true;
        break;
      default:
        return {StartAction::kShowUsage, std::nullopt, {}};
    }
    if (failure) return Fatal(std::move(*failure));
    // Reached only when the read succeeded, so the result names the last drop file that was really
    // used.
    if (upper[1] == 'D' || upper[1] == 'R' || upper[1] == 'M')
      drop_file = fs.ResolveCase(drop.paths ? drop.paths->ToHost(path) : path);
  }

  if (forced.minutes != 0xFFFF) user.SetMinutesLeft(forced.minutes);
  if (!forced.name.empty()) {
    // The forced name replaces the alias too, and the split has to be redone because the drop file
    // reader split the old name.
    user.user_name = Cut(forced.name, 40);
    user.alias = user.user_name;
    doorenv::SplitUserName(user);
  }
  if (forced.node != 0xFFFF) user.node = static_cast<std::uint8_t>(forced.node);
  // Catches a zero node that came from elsewhere than /N, before it can select a node control
  // file.
  if (user.node < doorenv::kMinNode)
    return Fatal(UnusableValueFailure("The node", "node", "0", "a node number 1-255"));
  if (forced.event != 0xFFFF) user.minutes_to_event = static_cast<std::int16_t>(forced.event);
  if (forced.user_number != 0xFFFFFFFF)
    user.record_number = static_cast<std::uint16_t>(forced.user_number & 0xFFFF);

  if (auto failure = ReadNodeControl(fs, context.node_directory, user, node_control))
    return Fatal(std::move(*failure));

  // Set after the node control file, which may put its own port settings into `user` and would
  // otherwise replace a forced speed.
  if (forced.level != 0xFFFFFFFF) user.security_level = static_cast<std::uint16_t>(forced.level & 0xFFFF);
  if (forced.baud != 0 && forced.baud != 0xFFFFFFFF) user.baud = forced.baud;
  // Comes last so that /T is capped as well: 60 minutes left with an event in 45 gives 45. Zero
  // means no event and no cap.
  if (user.minutes_to_event != 0 && user.minutes_to_event < user.minutes_left)
    user.SetMinutesLeft(user.minutes_to_event);
  return {StartAction::kContinue, std::nullopt, drop_file};
}

}  // namespace plim
