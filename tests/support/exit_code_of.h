// Runs code that may end the door: the exit code it ended with, -1 when it returned.
#pragma once

#include "platform/process_end.h"

namespace plim::test {

template <typename F>
int ExitCodeOf(F f) {
  try {
    f();
  } catch (const ProcessEnd& end) {
    return end.exit_code;
  }
  return -1;
}

}  // namespace plim::test
