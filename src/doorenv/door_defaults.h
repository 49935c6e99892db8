// InitDoorDefaults: the program-start values of the caller, the line and the node control
// record, set once before anything else of the door runs.
#pragma once

#include <string_view>

#include "doorenv/line_choice.h"
#include "doorenv/node_control.h"
#include "platform/clock.h"
#include "terminal/door_user.h"

namespace plim {

// `user` gets every DoorUser default ("Joe User", level 500, 1440 minutes, 1400 minutes to
// the next event, node 1, ANSI, ...), the password `default_password` (the configured
// built-in password) and LocalMode on until the command line is parsed; `node_control` gets
// the defaults dated `today`; `line` is left to the settings.
void InitDoorDefaults(std::string_view default_password, const WallTime& today, DoorUser& user,
                      NodeControl& node_control, LineChoice& line);

}  // namespace plim
