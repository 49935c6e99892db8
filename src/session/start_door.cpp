#include "session/start_door.h"

#include "common/strings.h"
#include "doorenv/command_line.h"
#include "doorenv/door_io_screen.h"
#include "doorenv/exit_codes.h"
#include "doorenv/session_start.h"
#include "doorenv/usage_screen.h"
#include "platform/free_memory.h"
#include "platform/process_end.h"
#include "platform/standard_streams.h"
#include "session/terminal_detection.h"

namespace plim {

ConnectionRequest LineRequest(const DoorUser& user, const LineChoice& line, const ConnectionConfig& config,
                              bool stdio_is_telnet) {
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
      case LineKind::kLocal:
        r.local_mode = true;
        break;
      case LineKind::kStdio:
        r.choice = ConnectionChoice::kStdio;
        break;
      case LineKind::kSocket:
        r.choice = ConnectionChoice::kSocket;
        telnet = line.telnet;
        break;
      case LineKind::kSerial:
        // The BBS handed over an open serial descriptor: the door opens the same device.
        r.choice = ConnectionChoice::kSerial;
        r.serial_device = "/dev/fd/" + IntToStr(line.descriptor);
        break;
      case LineKind::kFromSettings:
        break;
    }
  }
  if (line.kind == LineKind::kSocket) {
    r.socket_fd = line.descriptor;
    if (r.choice == ConnectionChoice::kSocket) telnet = line.telnet;
  }
  if (config.telnet >= 0)
    telnet = config.telnet == 1;
  else if (r.choice == ConnectionChoice::kSocket && line.kind != LineKind::kSocket)
    telnet = true;
  else if (stdio_is_telnet && ResolveConnectionKind(r) == ConnectionKind::kStdio)
    telnet = true;
  r.telnet = telnet;
  return r;
}

bool CallerOnStandardStreams(Session& s) {
  if (s.user.local_mode) return false;
  switch (s.connection.kind()) {
    case ConnectionKind::kStdio:
      return true;
    case ConnectionKind::kSocket:
    case ConnectionKind::kSerial:
      return false;
    case ConnectionKind::kNone:
      break;  // not open yet: the one start-up would open
  }
  DoorUser remote = s.user;
  if (remote.com_port == 0) remote.com_port = 1;  // as OpenCallerLine does
  return ResolveConnectionKind(LineRequest(remote, s.line, s.connection_config)) == ConnectionKind::kStdio;
}

void OpenCallerLine(Session& s) {
  if (s.user.local_mode) return;
  // A remote line without a port number (MX_USER.DAT with /O, DOOR32.SYS handles, stdio)
  // is the first port.
  if (s.user.com_port == 0) s.user.com_port = 1;
  const ConnectionRequest request = LineRequest(s.user, s.line, s.connection_config, s.origin.host_toml);
  auto line = MakeConnection(request);
  if (!line.ok()) {
    s.io.set_exit_code(exit_code::kBadSwitchOrPort);
    if (ResolveConnectionKind(request) == ConnectionKind::kSocket && request.socket_fd >= 0) {
      s.io.ErrorLog("The caller's socket " + IntToStr(request.socket_fd) + " named by " + s.origin.drop_file +
                        " is not an open socket - the BBS must start the door with the caller's socket "
                        "left open (not close-on-exec)",
                    exit_code::kBadSwitchOrPort, true);
    }
    s.io.ErrorLog("Cannot Initialize Comport!", exit_code::kBadSwitchOrPort, true,
                  "Cannot Initialize Comport! - " + line.status().ToString());
  }
  s.connection.Set(std::move(*line));
  (void)s.io.OpenComm();
}

namespace {

void DiscardReceived(DoorIo& io) {
  while (io.RemoteCharWaiting()) (void)io.ReadRemoteChar();
}

// plim.log, ERROR.LOG and plimuser.dat live in the start directory by default: a sysop
// must learn at once that they cannot be written (the log line may be lost with them, so
// standard error and the local screen have it too).
void ReportUnwritableStartDirectory(Session& s) {
  if (s.file_system().IsWritableDirectory(s.start_directory)) return;
  s.io.ReportProblem("The start directory " + s.start_directory +
                     " cannot be written: plim.log, ERROR.LOG and plimuser.dat (the callers' settings) "
                     "would be lost - give the door's user write access to it");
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

void UseCallerCharset(Session& s, const DetectionFindings& found) {
  // AVATAR sends attribute bytes inline: they are no text to translate.
  const Emulation e = s.user.emulation;
  const bool translatable = !s.user.local_mode && e != Emulation::kAvatar;
  bool utf8 = false;
  switch (s.connection_config.charset) {
    case CharsetChoice::kUtf8:
      utf8 = translatable;
      break;
    case CharsetChoice::kCp437:
      break;
    case CharsetChoice::kAuto:
      utf8 = translatable && found.utf8 && e != Emulation::kAscii;
      break;
  }
  s.io.set_caller_charset(utf8 ? CallerCharset::kUtf8 : CallerCharset::kCp437);
  if (!s.user.local_mode) s.io.LogLine(std::string("Character Set........: ") + (utf8 ? "UTF-8" : "CP437"));
}

void UseCallerScreenSize(Session& s, const DetectionFindings& found) {
  if (s.user.local_mode) {
    if (!s.from_main.local_terminal.screen_size) return;
    if (auto size = s.from_main.local_terminal.screen_size()) s.io.SetScreenSize(size->first, size->second);
    return;
  }
  if (found.screen_columns > 0 && found.screen_rows > 0)
    s.io.SetScreenSize(found.screen_columns, found.screen_rows);
  else
    s.io.SetScreenSize(80, 24);
  s.io.LogLine("Screen Size..........: " + IntToStr(s.console().columns()) + "x" +
               IntToStr(s.console().rows()));
}

void StartDoor(Session& s) {
  DoorIo& io = s.io;
  io.set_exit_code(0);
  CommandLineContext context;
  context.paths = &s.config.drives;
  context.node_directory = s.start_directory;
  context.default_password = s.config.default_password;
  CommandLineResult parsed =
      ParseCommandLine(s.file_system(), s.args(), context, s.user, s.node_control, s.line);
  // A command line the door cannot use names no caller: its usage screen is for the one
  // who typed it, on the terminal the door was started from. A start-up failure after
  // the drop file made the session remote stays off the caller's line (ERROR.LOG has it).
  if (parsed.action == StartAction::kShowUsage) s.user.local_mode = true;
  s.origin.drop_file = parsed.drop_file;
  if (s.from_main.line_chosen) s.from_main.line_chosen(s);
  switch (parsed.action) {
    case StartAction::kShowUsage:
      if (s.from_main.usage_as_text) {
        WriteStandardOutput(UsageText("plim"));
        EndProcess(io.exit_code(), "usage screen");
      }
      EndWithUsage(io, "plim");
    case StartAction::kFatal:
      EndStartup(io, *parsed.failure);
    case StartAction::kContinue:
      break;
  }
  OpenCallerLine(s);
  io.StartTimeCheck();
  ReportUnwritableStartDirectory(s);

  ApplyNodeIdentity(s.node_control, s.user);
  io.PurgeInput();
  io.PurgeOutput();
  const DetectionFindings found = DetectTerminal(io, s.connection_config.charset == CharsetChoice::kAuto);
  WriteSessionStart(io, s.user, s.origin.drop_file, FreeHeapBytes(), io.DateText());
  if (!io.CarrierPresent()) EndProcess(exit_code::kNormal, "no carrier at start-up");
  // A terminal that answered no probe: the drop file's word on it wins over a question.
  if (s.user.emulation == Emulation::kAscii && s.user.drop_file_emulation) {
    s.user.emulation = *s.user.drop_file_emulation;
    io.LogLine("Terminal Emulation...: " + EmulationName(s.user.emulation).value_or("?") +
               " (from the drop file)");
  }
  AnsiQuestionLoop(s);
  UseCallerCharset(s, found);

  UseCallerScreenSize(s, found);
  io.WriteLocalAt(61, s.user.screen_rows - 1, 0x08, AvailableMemoryText(FreeHeapBytes()));
  io.RemoveStatusLine();
  io.DrawStatusLine();
  s.console().set_attr(0x07);
  io.ClearScreen();
  io.PurgeInput();
  io.PurgeOutput();
  io.ShowBanner();
  // From here on the local screen mirrors the caller's: log lines would run into it.
  io.set_log_on_console(false);
}

}  // namespace plim
