// Running lrzsz for the transfer driver adapter: the protocol program runs on one end of a
// socketpair and the adapter relays between the other end and the caller's connection, so
// it sees every byte (for the no-traffic watchdog) and can speak telnet framing on a raw
// telnet stream. The relay ends when lrzsz ends; the watchdog (the caller's time left and a
// no-traffic limit) and a lost connection stop lrzsz (SIGTERM, then SIGKILL), relaying the
// cancel sequence lrzsz sends on its way out.
#pragma once

#include <string>

#include "transfer/driver_adapter_plan.h"

namespace plim::pdrive {

struct RelayConfig {
  int conn_in = 0;   // read from the caller
  int conn_out = 1;  // write to the caller
  bool telnet = false;
  int overall_seconds = -1;  // -1: no overall limit
  // No progress for this long ends the transfer. Progress is a byte from the caller, and
  // while sending also a byte the caller's line accepted: a streaming Zmodem receiver is
  // silent for a whole file, but a receiver's own repeated prompts to a silent caller
  // are not progress.
  int quiet_seconds = 60;
  bool sending = true;
};

struct RelayResult {
  bool started = false;          // lrzsz was started
  bool exited_ok = false;        // lrzsz ended with exit code 0
  int exit_code = -1;            // its exit code, -1 when killed by a signal
  bool watchdog_fired = false;   // time left or no-traffic limit reached
  bool connection_lost = false;  // the caller's side closed or failed
  std::string message;           // what went wrong, for the adapter's error output
};

// Runs `run` (program found on PATH) and relays until it ends.
RelayResult RunRelayed(const LrzszRun& run, const RelayConfig& config);

// Writes the protocols' abort sequence (CAN x 8, BS x 8) to the caller, best effort.
void SendCancel(int fd);

// Asks the relay to stop the transfer (from a signal handler of the adapter).
void RequestStop();

}  // namespace plim::pdrive
