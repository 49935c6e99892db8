#include "session/start_door.h"

#include "common/strings.h"
#include "doorenv/command_line.h"
#include "doorenv/door_io_screen.h"
#include "doorenv/exit_codes.h"
#include "doorenv/session_start.h"
#include "platform/free_memory.h"
#include "platform/process_end.h"
#include "session/terminal_detection.h"

namespace plim {

ConnectionRequest LineRequest(const DoorUser& user, const LineChoice& line, const ConnectionConfig& config) {
  ConnectionRequest r;
  r.choice = config.choice;
  // Port 0 with a remote session (MX_USER.DAT names no port; /O forces remote) is the
  // caller on the door's own line, not a local session.
  r.local_mode = user.local_mode;
  r.com_port = user.com_port;
  r.serial_device = config.DeviceForPort(user.com_port);
  bool telnet = false;
  if (r.choice == ConnectionChoice::kAuto) {
    switch (line.kind) {
      case LineKind::kLocal: r.local_mode = true; break;
      case LineKind::kStdio: r.choice = ConnectionChoice::kStdio; break;
      case LineKind::kSocket:
        r.choice = ConnectionChoice::kSocket;
        telnet = line.telnet;
        break;
      case LineKind::kSerial:
        // The BBS handed over an open serial descriptor: the door opens the same device.
        r.choice = ConnectionChoice::kSerial;
        r.serial_device = "/dev/fd/" + IntToStr(line.descriptor);
        break;
      case LineKind::kFromSettings: break;
    }
  }
  if (line.kind == LineKind::kSocket) {
    r.socket_fd = line.descriptor;
    if (r.choice == ConnectionChoice::kSocket) telnet = line.telnet;
  }
  if (config.telnet >= 0) telnet = config.telnet == 1;
  else if (r.choice == ConnectionChoice::kSocket && line.kind != LineKind::kSocket) telnet = true;
  r.telnet = telnet;
  return r;
}

void OpenCallerLine(Session& s) {
  if (s.user.local_mode) return;
  // A remote line without a port number (MX_USER.DAT with /O, DOOR32.SYS handles, stdio)
  // is the first port.
  if (s.user.com_port == 0) s.user.com_port = 1;
  auto line = MakeConnection(LineRequest(s.user, s.line, s.connection_config));
  if (!line.ok()) {
    s.io.set_exit_code(exit_code::kBadSwitchOrPort);
    s.io.ErrorLog("Cannot Initialize Comport!", exit_code::kBadSwitchOrPort, true);
  }
  s.connection.Set(std::move(*line));
  (void)s.io.OpenComm();
}

namespace {

void DiscardReceived(DoorIo& io) {
  while (io.RemoteCharWaiting()) (void)io.ReadRemoteChar();
}

}  // namespace

void AnsiQuestionLoop(Session& s) {
  DoorIo& io = s.io;
  while (s.user.emulation == Emulation::kAscii) {
    DiscardReceived(io);
    io.RipResetScreen();
    io.PurgeInput();
    io.PurgeOutput();
    io.SetColor(7, 0);
    for (int i = 0; i < kAnsiQuestionBlankLines; ++i) io.OutLine("");
    for (const char* line : kAnsiQuestionLines) io.OutLine(line);
    io.OutText(kAnsiQuestionPrompt);
    const char key = UpperCase(std::string(1, io.GetKey()))[0];
    if (key == 'Y') {
      s.user.emulation = Emulation::kAnsi;
      break;
    }
    if (key == 'N') break;
    io.LogLine(kAnsiRetryLogLine);
    io.RipResetScreen();
    DiscardReceived(io);
    io.PurgeInput();
    io.PurgeOutput();
    io.WaitSeconds(5);
    DetectTerminal(io);
  }
}

void StartDoor(Session& s) {
  DoorIo& io = s.io;
  io.set_exit_code(0);
  CommandLineContext context;
  context.paths = &s.config.drives;
  context.node_directory = s.start_directory;
  context.default_password = s.config.default_password;
  CommandLineResult parsed = ParseCommandLine(s.args(), context, s.user, s.node_control, s.line);
  // A command line the door cannot use names no caller: its usage screen is for the one
  // who typed it, on the terminal the door was started from. A start-up failure after
  // the drop file made the session remote stays off the caller's line (ERROR.LOG has it).
  if (parsed.action == StartAction::kShowUsage) s.user.local_mode = true;
  if (s.line_chosen) s.line_chosen(s);
  switch (parsed.action) {
    case StartAction::kShowUsage: EndWithUsage(io, "plim");
    case StartAction::kFatal: EndStartup(io, *parsed.failure);
    case StartAction::kContinue: break;
  }
  OpenCallerLine(s);
  io.StartTimeCheck();

  ApplyNodeIdentity(s.node_control, s.user);
  io.PurgeInput();
  io.PurgeOutput();
  DetectTerminal(io);
  WriteSessionStart(io, s.user, FreeHeapBytes(), io.DateText());
  if (!io.CarrierPresent()) EndProcess(exit_code::kNormal, "no carrier at start-up");
  AnsiQuestionLoop(s);

  io.WriteLocalAt(61, 24, 0x08, FreeMemoryText(FreeHeapBytes()));
  io.RemoveStatusLine();
  io.DrawStatusLine();
  s.console().set_attr(0x07);
  io.ClearScreen();
  io.PurgeInput();
  io.PurgeOutput();
  io.ShowBanner();
}

}  // namespace plim
