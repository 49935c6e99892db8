/*
 * Checks the arguments from left to right; the first match decides, so "--help --version" prints
 * the usage.
 */
#include "session/information_request.h"

#include "common/strings.h"
#include "doorenv/usage_screen.h"

namespace plim {

std::optional<std::string> InformationRequestText(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // Folding the case once lets "-h" and "--Help" match the upper-case spellings below.
    const std::string a = UpperCase(arg);
    if (a == "--VERSION") {
      return std::string("plim ") + kProgramVersion +
             " - QWK/BlueWave offline-mail door for Maximus BBS systems\n";
    }
    if (a == "--HELP" || a == "-HELP" || a == "/?" || a == "-?" || a == "/H" || a == "-H") {
      return UsageText("plim") + "\nThe usage in full: man plim; the set-up: plim-check --help\n";
    }
  }
  return std::nullopt;
}

}  // namespace plim
