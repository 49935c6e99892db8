// "plim --help", "plim /?" and "plim --version": answered on standard output before any
// session starts (no plim.ini, no drop file, no terminal), so a sysop or a script gets the
// text at once and exit code 0.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plim {

inline constexpr const char kProgramVersion[] = "2.00";

// The text to print when `args` asks for the usage ("--help", "-help", "/?", "-?", "/H",
// "-H" in any case) or the version ("--version"); nullopt for a session's command line.
std::optional<std::string> InformationRequestText(const std::vector<std::string>& args);

}  // namespace plim
