/*
 * Turns start-up errors into values and later draws them. The builders compose the texts without
 * touching the screen, and ShowStartupFailure picks the layout from the kind alone. It returns
 * after drawing, so ending the process is left to its caller.
 */
#include "doorenv/startup_failure.h"

#include "doorenv/exit_codes.h"
#include "doorenv/node_control.h"

namespace plim {

namespace {

// Leaves white on red as the current colour, so the caller has to set its own colour before the
// next text.
void FatalHeading(StartupScreen& screen) {
  screen.ClearScreen();
  screen.SetColor(color::kWhite, color::kRed);
  screen.OutLine("!!! FATAL ERROR !!!");
  screen.OutLine("");
}

// A fatal node-file problem: the heading, the failure, and what to do about it.
void ConfigurationProgramHint(StartupScreen& screen, const std::string& text, const std::string& last_line) {
  FatalHeading(screen);
  screen.SetColor(color::kLightRed, color::kBlack);
  screen.OutLine(text);
  screen.OutLine("");
  screen.SetColor(color::kRed, color::kBlack);
  screen.OutLine("Please Run The Configuration Program");
  screen.OutLine(last_line);
}

}  // namespace

// The two parts are joined with nothing between them, so any space or punctuation before the value
// has to be in error_text already.
StartupFailure BadNumberFailure(std::string error_text, std::string_view value) {
  std::string text = std::move(error_text) + std::string(value);
  // The values are matched by position: kind, exit code, screen text, log text, node, detail. The
  // two texts are neighbours of the same type, so swapping them would still compile.
  return {StartupFailureKind::kBadNumber,
          exit_code::kBadSwitchOrPort,
          text,
          text,
          0,
          "correct the switch on the door's command line (the BBS's door entry)"};
}

StartupFailure AlternateMissingFailure(std::string_view path, std::string_view host_path) {
  std::string text = "File Not Found: " + std::string(path);
  return {StartupFailureKind::kAlternateMissing,
          exit_code::kFileMissing,
          text,
          text,
          0,
          "host path " + std::string(host_path) + ": the /F= file must exist"};
}

StartupFailure DropFileMissingFailure(std::string_view path, std::string_view host_path,
                                      std::string_view hint) {
  std::string text = "Unable To Open " + std::string(path) + "!";
  std::string detail = "host path " + std::string(host_path) + " is not a readable file: ";
  // A hint replaces the general advice about the switches; the two are never shown together.
  detail +=
      hint.empty() ? "check the drop-file path (/D=, /R=, /M=) in the BBS's door entry" : std::string(hint);
  return {StartupFailureKind::kDropFileMissing, exit_code::kDropFileMissing, text, text, 0, detail};
}

// The log text carries its own "FATAL ERROR" prefix, while the screen text goes without because
// FatalHeading already draws one. The node is also kept as a number, since ShowStartupFailure
// prints it again in the last line of the screen.
StartupFailure NodeFileMissingFailure(int node, std::string_view host_path) {
  const std::string name = NodeControlFileName(node);
  return {StartupFailureKind::kNodeFileMissing,
          exit_code::kFileMissing,
          name + " Not Found!",
          "FATAL ERROR - " + name + " NOT FOUND!",
          node,
          "host path " + std::string(host_path) + ": write it with plim-nodectl --node=" +
              std::to_string(node) + " --dir=<the door's start directory>"};
}

StartupFailure NoHomeDirectoryFailure(int node, std::string_view host_path) {
  std::string text = "No BBS Home Directory Defined In " + NodeControlFileName(node) + "!";
  return {StartupFailureKind::kNoHomeDirectory,
          exit_code::kFileMissing,
          text,
          "FATAL ERROR - " + text,
          node,
          "host path " + std::string(host_path) +
              ": set it with plim-nodectl --node=" + std::to_string(node) + " --home= (empty on Linux)"};
}

StartupFailure UnusableValueFailure(std::string_view where, std::string_view what, std::string_view value,
                                    std::string_view allowed) {
  // The value may be any bytes of a damaged file: shown short and printable.
  std::string shown;
  // At most 20 bytes are kept, and each one outside 0x20..0x7E becomes '?', so an escape byte
  // (0x1B) cannot act on the screen or in the log. Bytes above 0x7F fail one of the two tests
  // whether char is signed or not.
  for (char c : value.substr(0, 20)) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
  std::string text = std::string(where) + ": " + std::string(what) + " \"" + shown + "\" is not " +
                     std::string(allowed) + " - the door will not start";
  return {StartupFailureKind::kUnusableValue,
          exit_code::kBadSwitchOrPort,
          text,
          text,
          0,
          "correct the drop file the BBS writes, or the /N switch of the door entry"};
}

// Only the node file kinds clear the screen; the others add their line at the cursor. The first
// group also sets no colour and so appears in whatever colour is current. A new kind needs its own
// case here, or nothing is drawn for it.
void ShowStartupFailure(StartupScreen& screen, const StartupFailure& failure) {
  switch (failure.kind) {
    case StartupFailureKind::kBadNumber:
    case StartupFailureKind::kAlternateMissing:
    case StartupFailureKind::kUnusableValue:
      screen.OutLine(failure.screen_text);
      screen.Beep5();
      return;
    case StartupFailureKind::kDropFileMissing:
      screen.SetColor(color::kLightRed, color::kBlack);
      screen.OutLine(failure.screen_text);
      return;
    case StartupFailureKind::kNodeFileMissing:
      ConfigurationProgramHint(screen, failure.screen_text,
                               "To Create A Control File For Node #" + std::to_string(failure.node) + "!");
      return;
    case StartupFailureKind::kNoHomeDirectory:
      ConfigurationProgramHint(screen, failure.screen_text, "To Correct This Error...............");
      return;
  }
}

}  // namespace plim
