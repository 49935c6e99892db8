/*
 * Builds the command-line help and presents it either as plain text or as a coloured screen. Both
 * forms take their switch lines from UsageLines, so an edit there reaches both. ShowUsage draws
 * the screen, waits for a key and then ends the process.
 */
#include "doorenv/usage_screen.h"

#include <string>
#include <vector>

#include "platform/process_end.h"

namespace plim {

// The colour is set anew for each character, so the last one's colour stays in force afterwards.
// In "Line P" the capitals come out white, "ine" light cyan and the space light blue.
void WriteCaseColoured(StartupScreen& screen, std::string_view text, bool newline) {
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') {
      screen.SetColor(color::kWhite, color::kBlack);
    } else if (c >= 'a' && c <= 'z') {
      screen.SetColor(color::kLightCyan, color::kBlack);
    } else if (c < 0x20 || c > 0x7F) {
      screen.SetColor(color::kBlue, color::kBlack);
    } else {
      screen.SetColor(color::kLightBlue, color::kBlack);
    }
    // The view points at the loop's own copy of the character, so OutText has to use it before
    // returning.
    screen.OutText(std::string_view(&ch, 1));
  }
  if (newline) screen.OutLine("");
}

std::vector<std::string> UsageLines(std::string_view program_path) {
  const std::string program(program_path);
  std::vector<std::string> lines = {
      program + " /D={Node Work Path}\\DOOR.SYS",
      program + " /R={Node Work Path}\\DORINFO#.DEF",
      "",
      "Add /N###   To Force Node Number",
      "Add /S##### To Force Baud Rate",
      "Add /U##### To Force User Record Number",
      "Add /A##### To Force User Access Level",
      "Add /T##### To Force User Online Time",
      "Add /E##### To Force Minutes Until Next Event",
      "Add /Z[FirstName_LastName] To Force User Name/Alias",
      "",
      "Use /L To Force Local Mode",
      "Use /O To Force Online Mode {No DropFile}",
      "Use /X To Send A !|1K|*|#|#|# At Exit Time",
  };
  return lines;
}

std::string UsageText(std::string_view program_path) {
  // The rule of 24 dashes is as long as the title above it; a changed title needs a new count here
  // and in DrawUsageScreen.
  std::string text = "Command Line Parameters:\n" + std::string(24, '-') + "\n";
  for (const std::string& line : UsageLines(program_path)) text += line + "\n";
  return text;
}

void DrawUsageScreen(StartupScreen& screen, std::string_view program_path) {
  screen.ClearScreen();
  WriteCaseColoured(screen, "Command Line Parameters:", true);
  screen.SetColor(color::kBlue, color::kBlack);
  screen.OutLine(std::string(24, '\xC4'));
  screen.SetColor(color::kCyan, color::kBlack);
  for (const std::string& line : UsageLines(program_path)) screen.OutLine(line);
  // Colour and cursor are set before the wait, so that text printed afterwards is neither cyan nor
  // mixed into the list.
  screen.SetColor(color::kLightGrey, color::kBlack);
  screen.GotoXY(1, 25);
  screen.PressAnyKey();
}

void ShowUsage(StartupScreen& screen, std::string_view program_path, int exit_code) {
  DrawUsageScreen(screen, program_path);
  // ShowUsage is declared noreturn, so this call must not come back.
  EndProcess(exit_code, "usage screen");
}

}  // namespace plim
