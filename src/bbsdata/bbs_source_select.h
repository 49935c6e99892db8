// Choosing where the door reads the BBS's configuration from: max.prm (PrmSource) or the
// TOML files of the current Linux release of the BBS (HostTomlSource). In order:
//   1. plim.ini's MaxConfig key names the TOML configuration: it is used (even when it
//      cannot be read: the door then takes the configuration's failure path).
//   2. A max.prm exists at PrmPath: it is used, unless a config/maximus.toml lies beside
//      it (in its directory, or that directory is config/ itself): that max.prm is left
//      over from an older release of the BBS, and the TOML wins.
//   3. config/maximus.toml under $MAX_INSTALL_PATH, then $MAXIMUS, then the current
//      directory (the BBS starts doors in its system directory with both variables set).
//   4. Otherwise max.prm at PrmPath, which then fails as it always has.
#pragma once

#include <memory>
#include <string>

#include "bbsdata/bbs_source.h"
#include "bbsdata/host_area_files.h"
#include "common/log_sink.h"
#include "config/door_config.h"
#include "config/host_config.h"
#include "platform/clock.h"

namespace plim {

struct HostEnvironment {
  std::string max_install_path;   // $MAX_INSTALL_PATH
  std::string maximus;            // $MAXIMUS
  std::string current_directory;  // the door's start directory
  // The process's own environment and current directory, as `fs` tells them.
  static HostEnvironment FromProcess(FileSystem& fs);
};

// The source and why it was chosen (for the debug log and the check tool).
struct BbsSourceChoice {
  std::unique_ptr<BbsSource> source;
  std::string reason;
  // The TOML configuration of the current Linux release: that host hands a native door
  // the caller's raw telnet stream on its standard input/output.
  bool host_toml = false;
};

// The files are looked for, and the source reads them, through `fs`.
BbsSourceChoice ChooseBbsSource(FileSystem& fs, const DoorConfig& door, const HostConfig& host,
                                const HostEnvironment& env, Clock& clock, LogSink& log,
                                AreaFilesRetry retry = {});

// The session's form: reads MaxConfig from "plim.ini" in the current directory, takes the
// process environment, and writes the reason as a debug line to `log`. `fs`, `clock` and
// `log` must outlive the source.
std::unique_ptr<BbsSource> SelectBbsSource(FileSystem& fs, const DoorConfig& door, Clock& clock,
                                           LogSink& log);

}  // namespace plim
