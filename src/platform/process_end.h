// Ending the process. Carrier loss, time-outs, a sysop's eject and fatal errors end the door
// through EndProcess: it throws ProcessEnd, which only main (and tests) catch, so no door
// code runs after the end was asked for and destructors close the open files.
#pragma once

#include <string>

namespace plim {

struct ProcessEnd {
  int exit_code;
  std::string reason;
};

[[noreturn]] inline void EndProcess(int exit_code, std::string reason = {}) {
  throw ProcessEnd{exit_code, std::move(reason)};
}

}  // namespace plim
