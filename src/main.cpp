// plim: the offline-mail door. main is the composition root: it builds the real services
// (clock, file system, the sysop's console with its renderer, keyboard, process runner), the session,
// runs the main menu and turns a requested process end into the exit code. The caller's
// line is chosen by the session's start-up from the drop file and plim.ini.
//
// Hang-up (SIGHUP, SIGTERM) only sets the platform's hang-up flag: the door sees it as
// carrier loss at its next carrier check and ends with exit code 3.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/console_renderer.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/posix_file_system.h"
#include "platform/process.h"
#include "platform/signal_hangup.h"
#include "platform/standard_streams.h"
#include "session/information_request.h"
#include "session/keyboard_slot.h"
#include "session/session.h"
#include "session/session_end.h"

namespace {

// The sysop's screen and keyboard, attached once start-up knows the kind of session: in a
// local session the terminal the door runs in; in a remote one the LocalConsole device of
// plim.ini when there is one (the caller's standard input/output is never used for them).
struct SysopTerminal {
  plim::Console& console;
  plim::KeyboardSlot& keyboard;
  std::unique_ptr<plim::TerminalConsoleView> view;
  std::string device;  // remote: the LocalConsole device

  // Leaves the sysop's terminal with the cursor below the door's screen.
  ~SysopTerminal() {
    if (!view) return;
    console.GotoXY(1, console.rows());
    console.Flush();
  }

  void AttachView() {
    view = device.empty() ? plim::MakeConsoleViewOnStdout() : plim::MakeConsoleViewForPath(device);
    console.set_view(view.get());
    console.Flush();
  }
  void AttachKeyboard() {
    keyboard.Set(device.empty() ? plim::MakeTerminalKeyboard(0) : plim::MakeTerminalKeyboardForPath(device));
  }

  void Attach(plim::Session& s) {
    if (!s.user.local_mode) {
      device = s.connection_config.local_console;
      if (device.empty() || device == "none" || device == "NONE") return;
    }
    AttachView();
    AttachKeyboard();
    s.from_main.local_terminal.available = keyboard.has_keyboard() && device.empty();
    s.from_main.local_terminal.terminal_fd = -1;
    // The shell gets the terminal in its normal mode and a fresh screen afterwards.
    s.from_main.local_terminal.before_shell = [this] {
      keyboard.Set(nullptr);
      console.set_view(nullptr);
      view.reset();
    };
    s.from_main.local_terminal.after_shell = [this] {
      AttachView();
      AttachKeyboard();
    };
    s.from_main.local_terminal.screen_size = [this]() -> std::optional<std::pair<int, int>> {
      if (!view || !device.empty()) return std::nullopt;
      return view->TerminalSize();
    };
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (auto text = plim::InformationRequestText(args)) {
    std::fwrite(text->data(), 1, text->size(), stdout);
    return 0;
  }
  plim::InstallHangupSignals();
  auto clock = plim::MakeSystemClock();
  plim::Console console;
  plim::KeyboardSlot keyboard;
  plim::SystemProcessRunner runner;
  auto file_system = plim::MakePosixFileSystem();
  plim::Session session(plim::SessionServices{*clock, *file_system, console, keyboard, runner},
                        std::move(args), file_system->CurrentDirectory());
  session.from_main.usage_as_text =
      !plim::IsTerminalDescriptor(plim::kStandardInput) || !plim::IsTerminalDescriptor(plim::kStandardOutput);
  SysopTerminal sysop{console, keyboard, nullptr, {}};
  session.from_main.line_chosen = [&sysop](plim::Session& s) { sysop.Attach(s); };
  return plim::RunDoor(session);
}
