// ReadNodeControl: reads the node's NODE<n>.CTL at start-up and, in a remote session,
// copies its port settings into DoorUser.
#pragma once

#include <optional>
#include <string_view>

#include "doorenv/node_control.h"
#include "doorenv/startup_failure.h"
#include "platform/file_system.h"
#include "terminal/door_user.h"

namespace plim {

// Reads "NODE" + user.node + ".CTL" from `directory` (a host path; the name is found in any
// case) over `record`, which holds the defaults (DefaultNodeControl). A file shorter than
// 136 bytes leaves the fields it does not reach; longer files are read for 136 bytes.
// Failures (the door must end, exit code 6): the file is missing or unreadable
// (kNodeFileMissing), or its home directory is the single character "\" (kNoHomeDirectory;
// an empty home directory is accepted).
// In a remote session (user.local_mode false): comm_type := 0 with the use-FOSSIL flag, else
// 1, and 2 with the third-driver flag; locked_baud, data bits, parity, stop bits and the
// buffer sizes are copied into `user`. (The session asks the port driver to identify itself
// when comm_type is 0.) A local session copies nothing.
std::optional<StartupFailure> ReadNodeControl(FileSystem& fs, std::string_view directory, DoorUser& user,
                                              NodeControl& record);

// The port settings of a remote session, as ReadNodeControl applies them.
void ApplyNodePortSettings(const NodeControl& record, DoorUser& user);

}  // namespace plim
