// The checks of the door's own set-up that plim-check runs with --ini: everything the door
// would stop on at start-up, one line each ("!! ..." for a failure): the start directory
// (plim.log, ERROR.LOG and plimuser.dat live there), the work directory, the node control
// file of --node, and the archiver programs along PATH.
#pragma once

#include <string>

namespace plim {

// Prints the lines for the door whose plim.ini is `ini_path` (its directory is the start
// directory); `node` 0 skips the node control file. Returns the number of failures.
int CheckDoorSetup(const std::string& ini_path, int node);

}  // namespace plim
