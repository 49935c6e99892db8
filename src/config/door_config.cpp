#include "config/door_config.h"

#include "common/strings.h"
#include "common/text_convert.h"
#include "platform/file_system.h"

namespace plim {

namespace {

// How a flag key's value turns the flag on. Comparisons are exact and case-sensitive.
enum class FlagRule { kIsTrue, kNotFalse, kIsFalse, kIsLowerTrue, kIsYes };

bool ReadFlag(FlagRule rule, const std::string& value) {
  switch (rule) {
    case FlagRule::kIsTrue:
      return value == "TRUE";
    case FlagRule::kNotFalse:
      return value != "FALSE";
    case FlagRule::kIsFalse:
      return value == "FALSE";
    case FlagRule::kIsLowerTrue:
      return value == "true";
    case FlagRule::kIsYes:
      return value == "YES";
  }
  return false;
}

// A text key's longest value; kWhole for values that name a file or a program, or hold a
// program's switches: cut, they would name another file (a directory, whose whole contents
// an archiver would pack) or change what the program does.
constexpr std::size_t kWhole = 0;

struct TextKey {
  const char* key;
  std::size_t max;  // kWhole: never cut
  std::string DoorConfig::*field;
};

struct IntKey {
  const char* key;
  std::int16_t default_value;
  std::int16_t DoorConfig::*field;
};

struct FlagKey {
  const char* key;
  const char* default_text;
  FlagRule rule;
  bool DoorConfig::*field;
};

// Texts whose defaults do not depend on the start directory; the default is the field's
// initial value.
constexpr TextKey kTextKeys[] = {
    {"Welcome", kWhole, &DoorConfig::welcome},
    {"Latest", kWhole, &DoorConfig::latest},
    {"Logoff", kWhole, &DoorConfig::logoff},
    {"Files", kWhole, &DoorConfig::files},
    {"BBSCity", 20, &DoorConfig::bbs_city},
    {"BBSPhone", 20, &DoorConfig::bbs_phone},
    {"LogFile", kWhole, &DoorConfig::log_file},
    {"PrmPath", kWhole, &DoorConfig::prm_path},
    {"LastUserPath", kWhole, &DoorConfig::last_user_path},
    {"zipcompress", kWhole, &DoorConfig::zip_compress},
    {"zipadd", kWhole, &DoorConfig::zip_add},
    {"zipuncompress", kWhole, &DoorConfig::zip_uncompress},
    {"zipunzip", kWhole, &DoorConfig::zip_unzip},
    {"arjcompress", kWhole, &DoorConfig::arj_compress},
    {"arjadd", kWhole, &DoorConfig::arj_add},
    {"unarj", kWhole, &DoorConfig::unarj},
    {"lhacompress", kWhole, &DoorConfig::lha_compress},
    {"lhaadd", kWhole, &DoorConfig::lha_add},
    {"unlha", kWhole, &DoorConfig::unlha},
    {"rarcompress", kWhole, &DoorConfig::rar_compress},
    {"raradd", kWhole, &DoorConfig::rar_add},
    {"unrar", kWhole, &DoorConfig::unrar},
    {"UUCPBASE", 40, &DoorConfig::uucp_base},
    {"UUCPGate", 40, &DoorConfig::uucp_gate},
    {"UUCPAddress", 40, &DoorConfig::uucp_address},
    {"DefaultPassword", 40, &DoorConfig::default_password},
};

constexpr IntKey kIntKeys[] = {
    {"MainZone", 0, &DoorConfig::main_zone},
    {"mainnet", 0, &DoorConfig::main_net},
    {"mainnode", 0, &DoorConfig::main_node},
    {"bluefreqs", 1, &DoorConfig::blue_freqs},
};

// The defaults are texts read by the same rule, so "false" for immediate counts as on.
constexpr FlagKey kFlagKeys[] = {
    {"qwktype", "FALSE", FlagRule::kIsFalse, &DoorConfig::qwk_type},
    {"setlastread", "TRUE", FlagRule::kIsTrue, &DoorConfig::set_last_read},
    {"plainmenu", "NO", FlagRule::kIsYes, &DoorConfig::plain_menu},
    {"noconfig", "TRUE", FlagRule::kIsTrue, &DoorConfig::no_config},
    {"netcrash", "FALSE", FlagRule::kIsFalse, &DoorConfig::net_crash},
    {"mailattach", "false", FlagRule::kIsLowerTrue, &DoorConfig::mail_attach},
    {"KillSent", "FALSE", FlagRule::kIsTrue, &DoorConfig::kill_sent},
    {"hold", "false", FlagRule::kIsTrue, &DoorConfig::hold},
    {"immediate", "false", FlagRule::kNotFalse, &DoorConfig::immediate},
    {"freq", "false", FlagRule::kNotFalse, &DoorConfig::freq},
    {"direct", "FALSE", FlagRule::kNotFalse, &DoorConfig::direct},
    {"Debug", "NO", FlagRule::kIsTrue, &DoorConfig::debug},
};

std::string Cut(std::string s, std::size_t max) {
  if (max != kWhole && s.size() > max) s.resize(max);
  return s;
}

// A size limit in megabytes: 1 to kMaxUploadLimitMb, else the default (never 16-bit
// wrapped like the door's other numbers: 70000 must not become 4464).
std::uint32_t ReadMegabytes(const ProfileText& profile, std::string_view key, std::uint32_t default_value) {
  std::int32_t v = 0;
  const std::string text = Trim(profile.GetString(kDoorConfigSection, key, ""), ' ');
  if (text.empty() || !ParseDecimal(text, &v) || v < 1 || static_cast<std::uint32_t>(v) > kMaxUploadLimitMb)
    return default_value;
  return static_cast<std::uint32_t>(v);
}

// The start directory followed by one '\' (none added when it already ends in a separator).
std::string WithBackslash(std::string_view dir) {
  std::string s(dir);
  if (s.empty() || (s.back() != '\\' && s.back() != '/')) s += '\\';
  return s;
}

}  // namespace

DoorConfig LoadDoorConfig(const ProfileText& profile, std::string_view start_directory) {
  const std::string_view section = kDoorConfigSection;
  DoorConfig c;
  for (const FlagKey& k : kFlagKeys)
    c.*k.field = ReadFlag(k.rule, profile.GetString(section, k.key, k.default_text));
  for (const TextKey& k : kTextKeys) c.*k.field = Cut(profile.GetString(section, k.key, c.*k.field), k.max);
  for (const IntKey& k : kIntKeys) c.*k.field = profile.GetInt(section, k.key, k.default_value);
  c.upload_file_limit_mb = ReadMegabytes(profile, "UploadFileLimit", c.upload_file_limit_mb);
  c.upload_total_limit_mb = ReadMegabytes(profile, "UploadTotalLimit", c.upload_total_limit_mb);

  std::string start(start_directory);
  c.work_directory = profile.GetString(section, "WorkDirectory", WithBackslash(start) + "work");
  c.log_path = profile.GetString(section, "LogPath", WithBackslash(start));
  c.dst_path = profile.GetString(section, "DstPath", start);

  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string dir = Trim(profile.GetString(section, std::string("Drive") + letter, ""), ' ');
    if (!dir.empty()) c.drives.SetDrive(letter, dir);
  }
  return c;
}

DoorConfig LoadDoorConfig(FileSystem& fs, std::string_view file_name, std::string_view start_directory) {
  return LoadDoorConfig(ProfileText::Load(fs, file_name), start_directory);
}

DoorConfig LoadDoorConfig(FileSystem& fs) {
  return LoadDoorConfig(fs, kDoorConfigFile, fs.CurrentDirectory());
}

}  // namespace plim
