#include "platform/signal_hangup.h"

#include <csignal>

namespace plim {
namespace {

// The one mutable global of the door: set from a signal handler, read at carrier checks.
volatile std::sig_atomic_t g_hangup_flag = 0;

extern "C" void OnHangupSignal(int) { g_hangup_flag = 1; }

}  // namespace

void InstallHangupSignals() {
  struct sigaction action = {};
  action.sa_handler = OnHangupSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a write blocked on a caller who stopped reading returns EINTR, so the
  // door notices the hang-up instead of waiting for SIGKILL.
  action.sa_flags = 0;
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool HangupSignalled() { return g_hangup_flag != 0; }

void TEST_SetHangupFlag(bool on) { g_hangup_flag = on ? 1 : 0; }

}  // namespace plim
