// DoorIo's set-up, opening the port, hanging up and a fatal ERROR.LOG entry.
#include "terminal/door_io.h"

#include "platform/process_end.h"

namespace plim {

// Bases are built in the order the class declares them, so the line exists before the output and
// key input that keep references to it. The key handler is registered last, when every piece is
// ready.
DoorIo::DoorIo(DoorUser& user, Connection& connection, Console& console, Keyboard& keyboard, Clock& clock,
               FileSystem& fs)
    : CallerLine(user, connection),
      CallerOutput(user, static_cast<CallerLine&>(*this), console),
      KeyInput(user, static_cast<CallerLine&>(*this), static_cast<CallerOutput&>(*this), console, keyboard,
               clock),
      DoorLog(user, console, clock, fs),
      user_(user),
      console_(console),
      keyboard_(keyboard),
      fs_(fs) {
  set_sysop_keys(this);
}

bool DoorIo::OpenComm() {
  switch (Open()) {
    case OpenResult::kOnline:
      return true;
    case OpenResult::kOffline:
      return false;
    case OpenResult::kInitFailed:
      break;
  }
  // A fatal entry ends in EndProcess, which throws, so the return below is not normally reached.
  ErrorLog("Cannot Initialize Comport!", 1, true);
  return false;
}

void DoorIo::HangUp() {
  if (user_.local_mode) return;
  user_.exit_code = 3;
  OutLine("");
  OutLine("");
  ColorLine(15, 4, " CLICK! ");
  ColorLine(15, 0, " ");
  OutLine("");
  PurgeInput();
  for (int tries = 0; tries < 3; ++tries) {
    // Dropping DTR is tried first; the modem escape and ATH0 follow only if carrier survives it.
    // The loop ends as soon as carrier is gone.
    SetDtr(false);
    WaitSeconds(1);
    SetDtr(true);
    if (CarrierPresent()) {
      PurgeInput();
      SendRemote("+++");
      WaitSeconds(2);
      while (RemoteCharWaiting()) ReadRemoteChar();
      PurgeInput();
      SendRemote("ATH0\r");
      WaitSeconds(1);
    }
    if (!CarrierPresent()) break;
  }
  console_.ClearWindow();
  console_.Flush();
}

// The exit code changes even for a non-fatal entry. A fatal one is written to both logs before the
// screen and bells, so the record exists before the process ends.
void DoorIo::ErrorLog(std::string_view message, int level, bool fatal, std::string_view report) {
  WriteErrorLog(message, level, fatal);
  user_.exit_code = level;
  if (!fatal) return;
  ReportProblem(std::string(report.empty() ? message : report));
  console_.set_attr(0x07);
  console_.ClearWindow();
  console_.set_attr(0x0C);
  console_.PutText(std::string(message) + "\r\n");
  console_.Flush();
  Beep5();
  // Back to grey, so later console output is not left in the bright red of the message.
  console_.set_attr(0x07);
  console_.Flush();
  EndProcess(level, std::string(message));
}

// The bell goes to one side only, the caller or, in local mode, the console; five pauses of 200 ms
// take about a second.
void DoorIo::Beep5() {
  for (int i = 0; i < 5; ++i) {
    if (!user_.local_mode) {
      SendRemote("\a");
    } else {
      console_.PutChar(7);
      console_.Flush();
    }
    clock().SleepMs(200);
  }
}

}  // namespace plim
