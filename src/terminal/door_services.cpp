/*
 * Completes the connection request from the configuration, opens the connection, then builds the
 * clock, console, view and keyboard around it. The kind of the opened connection decides whether
 * the session is treated as local. A connection that fails returns its status before the
 * DoorServices object is created.
 */
#include "terminal/door_services.h"

#include "platform/console_renderer.h"
#include "platform/signal_hangup.h"

namespace plim {

// Members are destroyed in reverse order of declaration, so the view goes before the console that
// points at it.
DoorServices::~DoorServices() {
  // The console must not point at its view after the view is gone.
  if (console) console->set_view(nullptr);
}

Result<std::unique_ptr<DoorServices>> MakeDoorServices(const ConnectionConfig& config,
                                                       ConnectionRequest request) {
  InstallHangupSignals();
  if (request.choice == ConnectionChoice::kAuto) request.choice = config.choice;
  if (request.serial_device.empty()) request.serial_device = config.DeviceForPort(request.com_port);
  // A negative config.telnet leaves the matter open: a socket then gets telnet, other kinds keep
  // the request's own value.
  if (config.telnet >= 0)
    request.telnet = config.telnet == 1;
  else if (ResolveConnectionKind(request) == ConnectionKind::kSocket)
    request.telnet = true;

  auto connection = MakeConnection(request);
  if (!connection.ok()) return connection.status();

  auto services = std::make_unique<DoorServices>();
  services->connection = std::move(connection).value();
  services->console = std::make_unique<Console>();
  services->clock = MakeSystemClock();
  const bool local = services->connection->kind() == ConnectionKind::kNone;
  if (local) {
    services->view = MakeConsoleViewOnStdout();
    services->keyboard = MakeTerminalKeyboard(0);
  } else if (!config.local_console.empty()) {
    services->view = MakeConsoleViewForPath(config.local_console);
    services->keyboard = MakeTerminalKeyboardForPath(config.local_console);
  }
  if (!services->keyboard) services->keyboard = std::make_unique<NullKeyboard>();
  if (services->view) services->console->set_view(services->view.get());
  return services;
}

}  // namespace plim
