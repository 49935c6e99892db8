// DoorConfig: every key of "plim.ini", section "general", read once at session load.
// Texts are cut to their maximum length, except the values that name a file or a program
// or hold a program's switches, which are kept whole (marked "whole"); integers are
// 16-bit; flags are read by their own exact, case-sensitive rule on the value (see
// door_config.cpp for the key table). A missing file, a missing section or a bad number
// gives the defaults, without a message.
// DriveX keys (DriveC=/srv/bbs) map the drive letters of the BBS's DOS paths to host
// directories.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/profile.h"
#include "platform/dos_path.h"

namespace plim {

inline constexpr const char kDoorConfigFile[] = "plim.ini";
inline constexpr const char kDoorConfigSection[] = "general";
inline constexpr std::uint32_t kMaxUploadLimitMb = 1u << 20;  // a terabyte

struct DoorConfig {
  bool qwk_type = true;                        // qwktype: on (QWK) only for the value "FALSE"
  bool set_last_read = true;                   // setlastread
  std::string welcome;                         // Welcome (whole)
  std::string latest;                          // Latest (whole)
  std::string logoff;                          // Logoff (whole)
  std::string files;                           // Files (whole)
  std::string bbs_city;                        // BBSCity (20)
  std::string bbs_phone;                       // BBSPhone (20)
  std::int16_t main_zone = 0;                  // MainZone
  std::int16_t main_net = 0;                   // mainnet
  std::int16_t main_node = 0;                  // mainnode
  std::int16_t blue_freqs = 1;                 // bluefreqs
  std::string work_directory;                  // WorkDirectory (whole); default start + "\work"
  std::string log_path;                        // LogPath (whole); default start + "\"
  std::string log_file = "Plim.log";           // LogFile (whole)
  std::string dst_path;                        // DstPath (whole); default start
  std::string prm_path = "c:\\max\\max.prm";   // PrmPath (whole)
  std::string last_user_path;                  // LastUserPath (whole)
  bool plain_menu = false;                     // plainmenu
  std::string zip_compress = "pkzip.exe";      // zipcompress (whole)
  std::string zip_add = "-a";                  // zipadd (whole)
  std::string zip_uncompress = "pkunzip.exe";  // zipuncompress (whole)
  std::string zip_unzip = "-)";                // zipunzip (whole)
  std::string arj_compress = "arj.exe";        // arjcompress (whole)
  std::string arj_add = "a /m1";               // arjadd (whole)
  std::string unarj = "e";                     // unarj (whole)
  std::string lha_compress = "lha.exe";        // lhacompress (whole)
  std::string lha_add = "a /m";                // lhaadd (whole)
  std::string unlha = "e";                     // unlha (whole)
  std::string rar_compress = "rar.exe";        // rarcompress (whole)
  std::string rar_add = "a /y";                // raradd (whole)
  std::string unrar = "e";                     // unrar (whole)
  bool no_config = true;                       // noconfig
  bool net_crash = true;                       // netcrash: on only for the value "FALSE"
  bool mail_attach = false;                    // mailattach
  bool kill_sent = false;                      // KillSent
  bool hold = false;                           // hold
  bool immediate = true;                       // immediate
  bool freq = true;                            // freq
  bool direct = false;                         // direct
  std::string uucp_base;                       // UUCPBASE (40)
  std::string uucp_gate;                       // UUCPGate (40)
  std::string uucp_address;                    // UUCPAddress (40)
  bool debug = false;                          // Debug

  // Keys of this port.
  PathMap drives;  // DriveA .. DriveZ: host directory of each drive letter
  // DefaultPassword (40): the caller's password when the drop file gives none (DoorUser).
  std::string default_password = "GRAVYBOT";
  // UploadFileLimit, UploadTotalLimit: megabytes that one file of an uploaded reply packet,
  // and all its files together, may unpack to; the unpacker is stopped past either and
  // the packet refused. A value that is not a number from 1 to kMaxUploadLimitMb gives
  // the default.
  std::uint32_t upload_file_limit_mb = 64;
  std::uint32_t upload_total_limit_mb = 256;

  // ---- Connection keys ------------------------------------------------------------------
  // How the caller is reached (Connection, ComDevice, ...) is read by
  // config/connection_config.h from the same ProfileText; keep those keys there.
  // ----------------------------------------------------------------------------------------
};

// Reads the configuration from a profile already in memory. `start_directory` is the
// directory the door was started from (the defaults of WorkDirectory, LogPath, DstPath).
DoorConfig LoadDoorConfig(const ProfileText& profile, std::string_view start_directory);
// Reads `file_name` (normally "plim.ini" in the start directory).
DoorConfig LoadDoorConfig(FileSystem& fs, std::string_view file_name, std::string_view start_directory);
// "plim.ini" in the current directory, which is the start directory.
DoorConfig LoadDoorConfig(FileSystem& fs);

}  // namespace plim
