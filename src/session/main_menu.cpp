#include "session/main_menu.h"

#include "common/strings.h"
#include "doorenv/exit_codes.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/free_memory.h"
#include "platform/process_end.h"
#include "platform/standard_streams.h"
#include "session/archiver_programs.h"
#include "session/chat.h"
#include "session/config_menu.h"
#include "session/download_command.h"
#include "session/external_programs.h"
#include "session/macros.h"
#include "session/packet_name.h"
#include "session/session_load.h"
#include "session/start_door.h"
#include "session/text_display.h"
#include "session/upload_command.h"
#include "session/work_directory.h"

namespace plim {
namespace {

std::string Cut(const std::string& s, std::size_t n) {
  return s.substr(0, n);
}

struct MenuButton {
  char key;
  const char* text;  // continues the word the key letter starts
};

}  // namespace

void CheckArchivers(Session& s) {
  const int code = s.caller_settings.archiver;
  if (code != 0 && code != 2 && code != 3 && code != 4) {
    PickArchiver(s);
    return;  // the choice found the programs
  }
  // A program missing now is logged; the caller hears of it when he downloads or uploads.
  (void)FindArchiverPrograms(s);
}

std::string PacketSizeLine(const Session& s) {
  return Cut("Packet Size     : " + IntToStr(s.menu.packet_limit), 30);
}

std::string ArchiverLine(int archiver) {
  std::string line = "Archiver        :";
  const std::string name = ArchiverName(archiver);
  if (!name.empty()) line += " " + name;
  return Cut(line, 30);
}

std::string ProtocolLine(int protocol) {
  std::string line = "Xfer Protocol   :";
  switch (protocol) {
    case 0:
      line += " ZModem";
      break;
    case 1:
      line += " XModem";
      break;
    case 2:
      line += " YModem";
      break;
    default:
      break;
  }
  return Cut(line, 30);
}

void DrawMainMenu(Session& s) {
  DoorIo& io = s.io;
  io.SetBackground(0);
  io.ClearScreen();
  const bool plain = s.config.plain_menu;
  io.DrawBox(2, 3, 78, 20,
             plain ? "     PLIM     FOR      MAX  " : "     P  L  I  M      F o r     M  a  x    [Linux]");
  static constexpr MenuButton kButtons[] = {
      {'D', "ownload packet    "}, {'S', "can/DL one area   "}, {'C', "onfigure Defaults "},
      {'U', "pload packet      "}, {'T', "oggle QWK/BlueWave"}, {'I', "nformation on Mail"},
      {'Q', "uit               "},
  };
  static constexpr const char* kPlain[] = {
      "D = Download Packet",
      "S = Scan/DL one area",
      "C = Configure Defaults",
      "U = Upload Packet",
      "Q = Quit",
      "T = Toggle QWK/BlueWave",
      "I = Information on Mail",
  };
  for (int i = 0; i < 7; ++i) {
    const int row = 5 + 2 * i;
    if (plain)
      io.ColorTextAt(5, row, 15, 1, kPlain[i]);
    else
      io.DrawButton(5, row, kButtons[i].key, kButtons[i].text);
  }
  io.ColorTextAt(40, 5, 14, 1, PacketSizeLine(s));
  io.ColorTextAt(40, 6, 14, 1, ArchiverLine(s.caller_settings.archiver));
  io.ColorTextAt(40, 7, 14, 1, ProtocolLine(s.caller_settings.protocol));
  if (s.config.debug) {
    io.ColorTextAt(5, 18, 15, 1, "Mem Avail " + IntToStr(static_cast<std::int64_t>(FreeHeapBytes())));
  }
  DrawMainMenuPrompt(s);
}

void DrawMainMenuPrompt(Session& s) {
  s.io.ColorTextAt(5, 19, 14, 1,
                   s.menu.packet_kind == PacketKind::kBlueWave ? "BlueWave Command: " : "QWK Command: ");
}

bool DispatchMainMenuKey(Session& s, char key) {
  DoorIo& io = s.io;
  switch (UpperCase(std::string(1, key))[0]) {
    case 'D':
      DownloadCommand(s, true);
      break;
    case 'S':
      DownloadCommand(s, false);
      break;
    case 'C':
      ConfigurationMenu(s);
      break;
    case 'U':
      UploadCommand(s);
      break;
    case 'T':
      io.LogLine("Toggling package type");
      s.menu.packet_kind = s.menu.packet_kind == PacketKind::kQwk ? PacketKind::kBlueWave : PacketKind::kQwk;
      break;
    case 'I':
      io.SetBackground(0);
      io.ClearScreen();
      DisplayTextFile(io, s.node_control, s.StartPath("qwk.inf"));
      io.LogLine("Read information file.");
      break;
    case 'Q':
      s.menu.quit_requested = true;
      break;
    default:
      return false;  // Enter or an undefined key: nothing ran
  }
  return true;
}

void MenuLoop(Session& s) {
  bool whole_menu = true;
  while (!s.menu.quit_requested) {
    NamePacket(s);
    // A key that ran nothing left the menu as it was: only the prompt is drawn again, so
    // a stream of stray keys costs the caller's line a prompt each, not a screen.
    if (whole_menu)
      DrawMainMenu(s);
    else
      DrawMainMenuPrompt(s);
    // After chat or the shell, the key the caller presses redraws the menu; it runs nothing.
    s.io.set_redraw([&s] { DrawMainMenu(s); });
    const char key = s.io.GetKey();
    s.io.set_redraw(nullptr);
    whole_menu = DispatchMainMenuKey(s, key);
  }
  (void)SaveCallerSettings(s.files, CallerSettingsPath(s.start_directory), s.caller_settings);
  s.debug_trace.Close();
  SayGoodbye(s);
}

void SayGoodbye(Session& s) {
  DoorIo& io = s.io;
  io.SetColor(7, 0);
  io.ClearScreen();
  io.OutLine("Goodbye, " + s.user.first_name + "! Back to " + s.user.bbs_name + "...");
  // The caller's terminal goes back to the BBS in its plain colours, whatever the door
  // believes the terminal's attribute is.
  const Emulation e = s.user.emulation;
  if (e == Emulation::kAnsi || e == Emulation::kRip || e == Emulation::kMax) io.SendRemote("\x1b[0m");
}

void SetUpDoorIo(Session& s) {
  DoorIo& io = s.io;
  io.SetProgramIdentity(kProgramName, kProgramDescription, kProgramNotice);
  io.log_hooks().expand_macros = [&s](const std::string& text) {
    return ExpandMacros(text, s.io, s.node_control);
  };
  io.sysop_hooks().chat = [&s] { Chat(s.io, s.node_control, kProgramDescription); };
  io.sysop_hooks().shell = [&s] { ShellToDos(s.io, s.plain_runner(), s.from_main.local_terminal); };
  io.log_hooks().tell_sysop = [&s](const std::string& line) {
    // Standard error is the sysop's unless the caller is on the door's standard streams
    // and it goes to the same terminal or socket.
    if (CallerOnStandardStreams(s) &&
        (IsTerminalDescriptor(kStandardError) || SameFile(kStandardError, kStandardOutput)))
      return;
    WriteStandardError("plim: " + line + "\n");
  };
}

void MainMenu(Session& s) {
  SetUpDoorIo(s);
  LoadSession(s);
  CheckArchivers(s);
  if (!s.UseNodeWorkDirectory()) {
    // The sysop's problem: on the local screen, in the door log and on standard error;
    // nothing is shown to the caller.
    s.console().PutText("No work directory - create one\r\n");
    s.console().Flush();
    s.io.ReportProblem("No work directory - create one: " + WorkDirectoryProblem(s));
    EndProcess(exit_code::kFileMissing, "no work directory");
  }
  CleanWorkDirectory(s.file_system(), s.WorkDirectoryHost());
  MenuLoop(s);
}

}  // namespace plim
