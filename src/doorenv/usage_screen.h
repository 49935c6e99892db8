// The usage screen: shown on the local screen when the command line is empty or wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "doorenv/startup_screen.h"

namespace plim {

// The switch lines of the usage screen, the first two naming `program_path`.
std::vector<std::string> UsageLines(std::string_view program_path);
// The usage screen as plain text (title, a rule of "-", the lines), for standard output.
std::string UsageText(std::string_view program_path);

// Draws the screen and waits for a key: the title, a rule, the switch lines in cyan naming
// `program_path` (the program's own path), the colour back to light grey, the cursor at
// column 1, row 25, then PressAnyKey.
void DrawUsageScreen(StartupScreen& screen, std::string_view program_path);

// DrawUsageScreen, then ends the process with `exit_code` (normally 0) through EndProcess.
[[noreturn]] void ShowUsage(StartupScreen& screen, std::string_view program_path, int exit_code);

// The case-coloured title: A-Z white, a-z light cyan, control and high characters blue,
// anything else light blue, each on black, one character at a time.
void WriteCaseColoured(StartupScreen& screen, std::string_view text, bool newline);

}  // namespace plim
