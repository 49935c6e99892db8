// HostTomlSettings: what the door takes from a BBS that keeps its configuration as TOML
// files in config/ under its system directory (the current Linux release of the BBS):
//
//   file                        key             meaning
//   config/maximus.toml         sysop           the sysop's name
//                               system_name     the BBS's name
//                               sys_path        the system directory (absolute)
//                               file_access     class file, without ".dat"
//                               temp_path       where ng_marea.idx/.dat are written at
//                                               every node start; drop files in node<hh>/
//                               node_path       node directories <hh>/lastus.bbs
//   config/matrix.toml          echotoss_name   the echo-toss log file
//                               log_echomail    whether the BBS logs echo mail
//   config/general/reader.toml  packet_name     base name of offline packets
//   config/general/session.toml attach_path     the file-attach directory
//
// Every path except sys_path is relative to sys_path. A missing key takes the BBS's own
// default (kHostTomlDefaults); a missing file other than maximus.toml counts as a file with
// no keys. Keys are top-level keys of their files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"

namespace plim {

struct HostTomlSettings {
  std::string config_dir;  // host path of the config/ directory the files came from
  std::string sys_path;    // always ends in '/'
  std::string sysop;
  std::string system_name;
  std::string file_access;
  std::string temp_path;
  std::string node_path;
  std::string echotoss_name;
  bool log_echomail = true;
  std::string packet_name;
  std::string attach_path;
  // "maximus.toml: file_access" for each key that took its default; the check tool shows
  // them.
  std::vector<std::string> defaulted;
  // Keys present with a value of the wrong type (they take the default too).
  std::vector<std::string> wrong_type;
};

// The BBS's defaults of the keys above (sys_path defaults to the directory holding config/).
struct HostTomlDefaults {
  const char* sysop = "Sysop";
  const char* system_name = "Maximus BBS";
  const char* file_access = "access";
  const char* temp_path = "run/tmp/";
  const char* node_path = "run/node/";
  const char* echotoss_name = "echotoss.log";
  bool log_echomail = true;
  const char* packet_name = "MAXIMUS";
  const char* attach_path = "attach/";
};
inline constexpr HostTomlDefaults kHostTomlDefaults{};

// Reads the TOML files under `config_dir` (a host path). Fails with kNotFound when
// config_dir/maximus.toml cannot be read, and with kInvalid naming the file, line and column
// when any of the files is not valid TOML; `failed_file` (when given) then gets the path of
// the file that failed.
Result<HostTomlSettings> ReadHostTomlSettings(FileSystem& fs, const std::string& config_dir,
                                              std::string* failed_file = nullptr);

// The files' contents already in memory (nullopt: the file is missing), as ReadHostTomlSettings
// reads them; `config_dir` gives sys_path's default and the names in messages.
struct HostTomlTexts {
  std::optional<std::string> maximus;  // maximus.toml (required)
  std::optional<std::string> matrix;   // matrix.toml
  std::optional<std::string> reader;   // general/reader.toml
  std::optional<std::string> session;  // general/session.toml
};
Result<HostTomlSettings> ParseHostTomlTexts(const HostTomlTexts& texts, const std::string& config_dir,
                                            std::string* failed_file = nullptr);

// The config/ directory named by a MaxConfig value or found on a search: the value itself
// when it holds maximus.toml, value/config when that does, the value's directory when the
// value names a file. Empty when none holds maximus.toml.
std::string FindHostConfigDir(FileSystem& fs, const std::string& host_path);

}  // namespace plim
