// The fixture BBS builder: writes a complete BBS in the BBS's own formats from a
// FixtureDescription (fixture_description.h): max.prm, the area index and data files, the
// class file, last-user files, barricade files and every area's message base with its
// messages, stored through the door's own message-base code.
//
// In the DOS layout the output directory plays drive C: (the system directory C:\MAX\ is
// <output>/MAX); in the Linux layout the output directory is the system directory and
// paths use '/'. <output>/fixture.ini holds the door settings (PrmPath, LastUserPath,
// DriveX) that find the BBS. The TOML form (fixture_host_toml.h) writes the current Linux
// release's files instead, and its fixture.ini names MaxConfig.
#pragma once

#include <string>

#include "bbsdata/fixture_description.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/status.h"

namespace plim {

struct BuiltFixture {
  std::string output_dir;          // absolute host path
  BbsLayout layout = BbsLayout::kDos;
  PathMap drives;                  // the DriveX settings that find the BBS
  std::string prm_door_path;       // PrmPath
  std::string last_user_door_path; // LastUserPath
  std::string system_dir_host;     // the system directory on this host
  // The TOML form (form toml): prm_door_path and last_user_door_path are empty.
  FixtureForm form = FixtureForm::kPrm;
  std::string config_dir_host;     // <system directory>/config
  std::string temp_dir_host;       // temp_path: ng_marea.* and the nodeNN drop-file dirs
  std::string node_dir_host;       // node_path: NN/lastus.bbs
};

// Writes the BBS under `output_dir` (made when missing). Messages are dated by `clock`.
Result<BuiltFixture> BuildFixtureBbs(const FixtureDescription& d, const std::string& output_dir,
                                     Clock& clock);

// Parses `description` and builds it.
Result<BuiltFixture> BuildFixtureBbsFromText(const std::string& description,
                                             const std::string& output_dir, Clock& clock);

}  // namespace plim
