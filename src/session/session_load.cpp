#include "session/session_load.h"

#include "bbsdata/bbs_source.h"
#include "bbsdata/bbs_source_select.h"
#include "bbsdata/time_stamp.h"
#include "common/strings.h"
#include "config/host_config.h"
#include "doorenv/door_defaults.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/free_memory.h"
#include "session/start_door.h"
#include "terminal/door_error_logger.h"

namespace plim {
namespace {

std::string Cut(const std::string& s, std::size_t n) {
  return s.substr(0, n);
}

}  // namespace

void ReportUnmappedDrives(Session& s) {
  const DoorConfig& c = s.config;
  struct Setting {
    const char* key;
    const std::string& value;
    bool used;
  } settings[] = {{"PrmPath", c.prm_path, !s.origin.host_toml},
                  {"LastUserPath", c.last_user_path, !s.origin.host_toml},
                  {"WorkDirectory", c.work_directory, true},
                  {"LogPath", c.log_path, true},
                  {"DstPath", c.dst_path, true}};
  for (const Setting& setting : settings) {
    if (!setting.used) continue;
    if (std::string hint = UnmappedDriveHint(c.drives, setting.value); !hint.empty())
      s.io.ReportProblem(std::string(setting.key) + "=" + setting.value + ": " + hint);
  }
}

bool LocalCallerHasLastUserRecord(const BbsSource& source, Session& s) {
  if (TryLoadLastUser(source, s.bbs, s.user.node) || !s.bbs.last_user) {
    s.bbs.last_user.reset();
    return false;
  }
  const LastUserRecord& r = *s.bbs.last_user;
  const std::string caller = UpperCase(s.user.user_name);
  const bool same =
      !caller.empty() && (UpperCase(r.name) == caller || UpperCase(r.alias) == caller ||
                          (!s.user.alias.empty() && UpperCase(r.alias) == UpperCase(s.user.alias)));
  if (!same) s.bbs.last_user.reset();
  return same;
}

void LoadDoorSettings(Session& s) {
  const std::string ini = s.StartPath(kDoorConfigFile);
  s.config = LoadDoorConfig(s.file_system(), ini, s.start_directory);
  auto text = s.file_system().ReadWholeFile(ini);
  s.connection_config =
      text.ok() ? ParseConnectionConfig(std::string(text->begin(), text->end())) : ConnectionConfig{};
  s.work_directory = s.config.work_directory;
  s.menu.packet_kind = s.config.qwk_type ? PacketKind::kQwk : PacketKind::kBlueWave;
  s.io.SetLogLocation(s.config.drives, s.config.log_path, s.config.log_file);
  s.io.set_debug(s.config.debug);
}

void LoadSession(Session& s) {
  DoorIo& io = s.io;
  LoadDoorSettings(s);
  // The program-start defaults; the built-in password is a setting of plim.ini.
  InitDoorDefaults(s.config.default_password, s.clock().Now(), s.user, s.node_control, s.line);

  if (s.config.debug) s.debug_trace.Open(s.file_system(), s.StartPath(kDebugTraceFileName));
  // max.prm, or the TOML configuration of the BBS's current Linux release. Chosen before
  // the start-up, which opens the caller's line as that host hands it over; read after.
  HostEnvironment env = HostEnvironment::FromProcess(s.file_system());
  env.current_directory = s.start_directory;
  BbsSourceChoice choice =
      ChooseBbsSource(s.file_system(), s.config,
                      LoadHostConfig(s.file_system(), s.StartPath(kDoorConfigFile)), env, s.clock(), io);
  s.origin.host_toml = choice.host_toml;
  StartDoor(s);

  ReportUnmappedDrives(s);
  io.DebugLine("BBS configuration: " + choice.source->Describe() + " (" + choice.reason + ")");
  s.origin.bbs_source = std::move(choice.source);
  BbsSource& source = *s.origin.bbs_source;
  DoorIoErrorLogger errors(io);
  LoadBbsParameters(source, s.bbs, errors);
  s.debug_trace.Line("{debug}Memory available: " + IntToStr(static_cast<std::int64_t>(FreeHeapBytes())));
  s.debug_trace.Line("{debug}User  :" + s.user.user_name);
  LoadAreaIndex(source, s.bbs, io, errors);
  s.debug_trace.Line("{debug}Loading class records");
  LoadAccessClasses(source, s.bbs, errors);

  std::string name, alias;
  std::int16_t level = 0;
  if (!s.user.local_mode) {
    s.debug_trace.Line("{debug}Checking LastUS" + IntToStr(s.user.node) + ".bbs");
    LoadLastUser(source, s.bbs, s.user.node, errors);
    // The BBS's time left for the caller is the door's time limit.
    s.user.SetMinutesLeft(s.bbs.last_user->minutes_remaining);
    name = s.bbs.last_user->name;
    alias = s.bbs.last_user->alias;
    level = static_cast<std::int16_t>(s.bbs.last_user->access_level);
  } else if (LocalCallerHasLastUserRecord(source, s)) {
    // A local logon on the BBS (COM0) still wrote the node's last-user record for this
    // caller: his keys and last-read slot are there, not those of slot 0.
    name = s.bbs.last_user->name;
    alias = s.bbs.last_user->alias;
    level = static_cast<std::int16_t>(s.bbs.last_user->access_level);
    io.DebugLine("Local logon with the node's last-user record of " + name);
  } else {
    name = s.user.user_name;
    // The drop file's alias; a drop file that gives none repeats the name there.
    alias = UpperCase(s.user.alias) == UpperCase(name) ? std::string() : s.user.alias;
    level = static_cast<std::int16_t>(s.user.security_level);
  }
  s.caller_settings = SessionCallerSettings(name, alias, level);
  if (s.config.debug) {
    io.LogLine("{debug}User Stats " + s.caller_settings.name + " level " + IntToStr(s.caller_settings.level));
    io.LogLine("{debug}---------- " + s.user.home_phone + " " + s.user.city);
    io.LogLine("{debug}Reading User Record for " + s.caller_settings.name);
  }
  (void)LoadCallerSettings(s.files, CallerSettingsPath(s.start_directory), NowStamp(s.clock()),
                           s.caller_settings);
  // The BBS's alias wins over the copy in the settings record (which may be old, or the
  // name itself): mail to the alias is the caller's, and packets carry it. The record's
  // copy counts only when the BBS gives none.
  if (!alias.empty()) s.caller_settings.alias = alias.substr(0, 40);
  s.saved_settings = s.caller_settings;
  if (s.config.debug) {
    const DateTimeRec d = StampToDateTime(s.caller_settings.last_user_date);
    io.LogLine("{debug}Converted LastUserDate " + IntToStr(d.year) + " " + IntToStr(d.month) + " " +
               IntToStr(d.day) + " " + IntToStr(d.hour));
    io.LogLine("{debug}DOORSYS Access is now " + IntToStr(s.user.security_level) + " ThisUserAccess " +
               IntToStr(s.caller_settings.level));
  }

  s.menu.all_bases = false;
  s.menu.logoff_after_download = false;
  s.menu.quit_requested = false;
  s.menu.packet_limit = 500;
  const std::string system_name = Cut(s.bbs.params.system_name, 40);
  // The BBS's own name wins over the default of a node file that names none.
  if (s.user.bbs_name == kUnsetBbsName && !system_name.empty()) s.user.bbs_name = system_name;
  s.user.sysop_name = Cut(s.bbs.params.sysop_name, 30);
  s.sysop_level = s.node_control.sysop_level;
  s.menu.rootname = Cut(s.bbs.params.packet_name, 20);
  if (s.config.debug) {
    io.LogLine("{debug}BBS Name    : " + system_name);
    io.LogLine("{debug}Rootname    : " + s.menu.rootname);
    io.LogLine("{debug}Sysop Name  : " + s.user.sysop_name);
    io.LogLine("{debug}Sysop Sec   : " + IntToStr(s.sysop_level));
  }
  s.MakeAreaAndTransfer();
}

}  // namespace plim
