// DORINFO#.DEF: one value per line; see drop_files.h.
#include "doorenv/drop_file_lines.h"
#include "doorenv/drop_file_open.h"
#include "doorenv/drop_files.h"
#include "doorenv/text_rules.h"

namespace plim {

namespace {

using doorenv::Cut;
using doorenv::ReadFieldNumber;

// first + " " + last, without the blank when the last name is empty.
std::string JoinNames(const std::string& first, const std::string& last) {
  // Trimming the joined text also removes the blank when the first name is empty, and two empty
  // names give an empty string.
  return TrimBlanks(first + " " + last);
}

// The speed line: the decimal number before the first blank ("38400 BAUD,N,8,1").
std::optional<std::int64_t> SpeedOf(const std::string& line) {
  std::string t = TrimBlanks(line);
  // Without a blank, find returns npos and the whole line is read as the number.
  return ReadFieldNumber(t.substr(0, t.find(' ')), 0, 0xFFFFFFFFLL);
}

}  // namespace

// Takes the node from the character five places from the end, just before a three-letter
// extension: "DORINFO3.DEF" gives 3, "DORINFOA.DEF" gives 10 and a Z gives 35. Other characters
// give no node.
std::optional<std::uint8_t> DorinfoNodeFromName(std::string_view upper_name) {
  std::size_t cut = upper_name.find_last_of("\\/");
  std::string_view base = cut == std::string_view::npos ? upper_name : upper_name.substr(cut + 1);
  std::size_t dot = base.rfind('.');
  // A plain "DORINFO.DEF" has to be caught first, or its final O would count as node 24.
  if (dot != std::string_view::npos && base.substr(0, dot) == "DORINFO") return std::nullopt;
  if (upper_name.size() < 5) return std::nullopt;
  char c = upper_name[upper_name.size() - 5];
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// Fields are stored as they are read, so a refusal leaves the earlier lines already in `user`.
// Missing lines mostly keep what was there.
std::optional<StartupFailure> ParseDorinfo(std::string_view content, std::string_view upper_name,
                                           std::string_view default_password, DoorUser& user) {
  DropFileLines f = DropFileLines::Split(content);
  if (auto s = f.Line(1)) user.bbs_name = Cut(TrimBlanks(*s), 30);
  if (auto first = f.Line(2)) {
    std::string sysop = JoinNames(TrimBlanks(*first), TrimBlanks(f.Line(3).value_or("")));
    if (!sysop.empty()) user.sysop_name = Cut(sysop, 30);
  }
  if (auto s = f.Line(4)) {
    if (auto port = doorenv::ReadComPortNumber(*s)) user.com_port = doorenv::ComPortFromNumber(*port);
    // Worked out even when the port did not read, from the port `user` already had.
    user.local_mode = user.com_port == 0;
  }
  if (auto s = f.Line(5)) {
    if (auto baud = SpeedOf(*s)) user.baud = static_cast<std::uint32_t>(*baud);
  }
  if (auto first = f.Line(7)) {
    std::string last = TrimBlanks(f.Line(8).value_or(""));
    // "NLN" in exactly these capitals stands for no last name, so only the first name is kept.
    std::string name = last == "NLN" ? TrimBlanks(*first) : JoinNames(TrimBlanks(*first), last);
    // An empty name reads like a missing one: the caller keeps a name to be found by.
    if (!name.empty()) user.user_name = Cut(name, 40);
  }
  if (auto s = f.Line(9)) user.city = Cut(TrimBlanks(*s), 40);
  if (auto s = f.Line(10)) {
    if (auto g = ReadFieldNumber(*s, 0, 255)) {
      user.emulation = static_cast<Emulation>(*g);
      // The session takes any value up to 255, but only 0-4 are remembered as the drop file's own
      // choice.
      if (*g <= 4) user.drop_file_emulation = static_cast<Emulation>(*g);
    }
  }
  if (auto s = f.Line(11)) {
    // Refused rather than left at the default, which is the sysop's level.
    auto level = ReadFieldNumber(*s, 0, 65535);
    if (!level) return UnusableValueFailure("DORINFO line 11", "security level", *s, "a level 0-65535");
    user.security_level = static_cast<std::uint16_t>(*level);
  }
  if (auto s = f.Line(12)) {
    if (auto minutes = ReadFieldNumber(*s, -32768, 65535))
      user.SetMinutesLeft(static_cast<std::int32_t>(*minutes));
  }
  // No line read here supplies phones, a password or an alias, so they are filled in each time,
  // replacing older values. The alias has to wait until the name is settled.
  user.home_phone = "123-456-7890";
  user.data_phone = user.home_phone;
  user.password = Cut(default_password, 40);
  user.alias = user.user_name;
  if (auto node = DorinfoNodeFromName(upper_name)) {
    // "DORINFO0.DEF" gives node 0 and is refused; a name without a node keeps the current one.
    if (*node < doorenv::kMinNode)
      return UnusableValueFailure(upper_name, "node", "0", "a node number 1-255");
    user.node = *node;
  }
  doorenv::SplitUserName(user);
  return std::nullopt;
}

std::optional<StartupFailure> ReadDorinfo(FileSystem& fs, const DropFileName& name,
                                          std::string_view default_password, DoorUser& user) {
  std::string upper;
  Result<Bytes> bytes = LoadDropFile(fs, name, &upper);
  if (!bytes.ok()) return DropFileFailure(fs, name);
  // The view borrows the loaded bytes, so `bytes` has to outlive the parse; `upper` carries the
  // file name that yields the node.
  std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return ParseDorinfo(content, upper, default_password, user);
}

}  // namespace plim
