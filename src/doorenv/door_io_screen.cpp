#include "doorenv/door_io_screen.h"

#include "doorenv/usage_screen.h"
#include "platform/process_end.h"

namespace plim {

void EndStartup(DoorIo& io, const StartupFailure& failure) {
  DoorIoStartupScreen screen(io);
  ShowStartupFailure(screen, failure);
  io.set_exit_code(failure.exit_code);
  io.ErrorLog(failure.log_text, failure.exit_code, /*fatal=*/true, failure.LogLine());
  // ErrorLog ends the process when fatal; this only guards a hook that does not.
  EndProcess(failure.exit_code, failure.log_text);
}

void EndWithUsage(DoorIo& io, std::string_view program_path) {
  DoorIoStartupScreen screen(io);
  ShowUsage(screen, program_path, io.exit_code());
}

}  // namespace plim
