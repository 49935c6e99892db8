// CallerView: the caller's screen and keys for code that shows the caller its progress and
// waits for him, without the rest of the door's I/O (the mail scan, the packer, the reply
// uploads): the output, the key waits and the clock, and the "press any key" bar.
#pragma once

#include "terminal/caller_output.h"
#include "terminal/key_input.h"

namespace plim {

struct CallerView {
  CallerOutput& out;
  KeyInput& keys;

  // "Press Any Key To Continue" in its shaded bar, then one key.
  void PressAnyKey();
};

}  // namespace plim
