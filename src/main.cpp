// plim: the offline-mail door. main is the composition root: it builds the real services,
// runs the door and turns a requested process end into the exit code.
#include <cstdio>

#include "platform/process_end.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  try {
    std::puts("plim: the door's start-up is not built yet");
    return 0;
  } catch (const plim::ProcessEnd& end) {
    return end.exit_code;
  }
}
