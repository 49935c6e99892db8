// LoadDropFile: the bytes of a drop file named on the command line.
#pragma once

#include <string>

#include "doorenv/drop_files.h"
#include "platform/status.h"

namespace plim {

// The file's bytes; *upper_name receives the name upper-cased (the form the door shows and
// takes the DORINFO node from). Fails for an empty name, a missing file or a directory.
Result<Bytes> LoadDropFile(const DropFileName& name, std::string* upper_name);

// The start-up failure of a drop file that did not load: its real-case name, where the door
// looked, and an unmapped drive letter when that is the reason.
StartupFailure DropFileFailure(const DropFileName& name);

}  // namespace plim
