// The request for the caller's connection, built from what the drop file chose (LineChoice),
// the caller's port and the connection keys of plim.ini. The session hands it to
// MakeConnection when the session is remote.
//
//   drop file says            plim.ini Connection=auto    Connection=<kind>
//   local (or /L, COM0)       none                        none
//   DOOR32 type 2, handle n   socket n, telnet            <kind>, socket n
//   DOOR32 type 1, handle n   serial /dev/fd/n            <kind>, that device
//   DOOR32 handle -1/0        stdio                       <kind>
//   DOOR.SYS, DORINFO, ...    auto: ComDevice<port> set   <kind>
//                             gives serial, else stdio
// Telnet: the plim.ini Telnet key when set, else on for a DOOR32 socket only.
#pragma once

#include "config/connection_config.h"
#include "doorenv/line_choice.h"
#include "platform/connection_factory.h"
#include "terminal/door_user.h"

namespace plim {

ConnectionRequest MakeConnectionRequest(const DoorUser& user, const LineChoice& line,
                                        const ConnectionConfig& config);

}  // namespace plim
