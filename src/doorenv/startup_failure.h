// StartupFailure: a start-up error that ends the door before the session begins (a bad
// forcing switch, a missing /F= file or drop file, a missing or incomplete node control
// file). The readers return it as a value; the session shows it with ShowStartupFailure and
// then writes log_text to the error log as a fatal error with errorlevel exit_code, which
// ends the process.
#pragma once

#include <string>

#include "doorenv/startup_screen.h"

namespace plim {

enum class StartupFailureKind {
  kBadNumber,         // a forcing switch with a value that is not a number
  kAlternateMissing,  // the /F= file does not exist
  kDropFileMissing,   // the drop file cannot be opened
  kNodeFileMissing,   // NODE<n>.CTL does not exist
  kNoHomeDirectory,   // NODE<n>.CTL names "\" as the BBS home directory
  kUnusableValue,     // a drop-file or switch value the door must not guess at (node, level)
};

struct StartupFailure {
  StartupFailureKind kind = StartupFailureKind::kBadNumber;
  int exit_code = 0;
  std::string screen_text;  // the main line of the screen
  std::string log_text;     // the error-log message (fatal, errorlevel exit_code)
  int node = 0;             // the node of a node control file failure
  // For the door log: the host path concerned and what to do about it.
  std::string detail;

  // The one door-log line: the message, then the detail.
  std::string LogLine() const { return detail.empty() ? log_text : log_text + " - " + detail; }
};

StartupFailure BadNumberFailure(std::string error_text, std::string_view value);
// `path` as the command line gave it (its real case), `host_path` where the door looked,
// `hint` a reason such as an unmapped drive (may be empty).
StartupFailure AlternateMissingFailure(std::string_view path, std::string_view host_path);
StartupFailure DropFileMissingFailure(std::string_view path, std::string_view host_path,
                                      std::string_view hint);
// `host_path`: where the node control file was looked for.
StartupFailure NodeFileMissingFailure(int node, std::string_view host_path);
StartupFailure NoHomeDirectoryFailure(int node, std::string_view host_path);
// A value the door refuses rather than replace: a node outside 1-255 (two callers would
// share a node's files) or a security level that does not fit its field (the default
// level is the sysop's). `where` names the file and line or the switch; exit code 1.
StartupFailure UnusableValueFailure(std::string_view where, std::string_view what, std::string_view value,
                                    std::string_view allowed);

// Draws the failure's screen on the local screen (the caller's line is not open yet):
// bad numbers and a missing /F= file: the text and five bells; a missing drop file: the
// text in light red; the node control file failures: the "!!! FATAL ERROR !!!" screens.
void ShowStartupFailure(StartupScreen& screen, const StartupFailure& failure);

}  // namespace plim
