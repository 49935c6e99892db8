#include "platform/signal_hangup.h"

#include <csignal>

namespace plim {
namespace {

// The one mutable global of the door: set from a signal handler, read at carrier checks.
// It holds the number of the first hang-up signal (0: none), so the log can say which.
volatile std::sig_atomic_t g_hangup_flag = 0;

extern "C" void OnHangupSignal(int signal_number) {
  if (g_hangup_flag == 0) g_hangup_flag = signal_number;
}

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

bool HangupSignalled() {
  return g_hangup_flag != 0;
}

const char* HangupSignalName() {
  switch (g_hangup_flag) {
    case 0:
      return nullptr;
    case SIGHUP:
      return "SIGHUP";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a hang-up signal";
  }
}

void TEST_SetHangupFlag(bool on) {
  g_hangup_flag = on ? SIGHUP : 0;
}

}  // namespace plim
