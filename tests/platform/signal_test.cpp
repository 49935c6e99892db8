/*
 * Raises hangup, termination and broken-pipe signals in the test process itself and checks the
 * shared flag, which is cleared before each one.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "platform/signal_hangup.h"

namespace plim {
namespace {

TEST(SignalTest, HangupSignalsOnlySetTheFlag) {
  InstallHangupSignals();
  TEST_SetHangupFlag(false);
  raise(SIGHUP);
  EXPECT_TRUE(HangupSignalled());
  TEST_SetHangupFlag(false);
  raise(SIGTERM);
  EXPECT_TRUE(HangupSignalled());
  TEST_SetHangupFlag(false);
  raise(SIGPIPE);  // ignored
  EXPECT_FALSE(HangupSignalled());
}

}  // namespace
}  // namespace plim
