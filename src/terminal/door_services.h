// DoorServices: the real services behind a DoorIo, built in one place for main/the session.
//   local session:  no connection; the console renders on the door's own terminal (stdout,
//                   when it is one) and the sysop types on stdin in raw mode.
//   remote session: the connection plim.ini and the drop file pick (stdio by default); the
//                   console renders to the LocalConsole device/file or nowhere - never to the
//                   caller's stream - and a LocalConsole terminal is also the sysop's keyboard.
// The hang-up signals are installed for every session.
#pragma once

#include <memory>

#include "config/connection_config.h"
#include "platform/clock.h"
#include "platform/connection.h"
#include "platform/connection_factory.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/status.h"

namespace plim {

struct DoorServices {
  std::unique_ptr<Connection> connection;
  std::unique_ptr<Console> console;
  std::unique_ptr<ConsoleView> view;   // may be null: the console renders nowhere
  std::unique_ptr<Keyboard> keyboard;  // a NullKeyboard when there is none
  std::unique_ptr<Clock> clock;
  ~DoorServices();
};

// `request` says local or remote, the port, an inherited socket; its choice, device and
// telnet fields are filled from `config` where the request leaves them unset.
Result<std::unique_ptr<DoorServices>> MakeDoorServices(const ConnectionConfig& config,
                                                       ConnectionRequest request);

}  // namespace plim
