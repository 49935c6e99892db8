// How the log's last line names the end of a session.
#include "session/session_end.h"

#include <gtest/gtest.h>

namespace plim {
namespace {

// A signal outranks the reason. Exit code 3 with "carrier lost" reads as that reason when the
// signal is null, but as "SIGHUP from the BBS" once a signal name is given.
TEST(SessionEndTest, EveryWayToEndReadsInTheLog) {
  const struct {
    // The code alone does not settle the text: 0 reads "normal" for "quit", yet "ejected by the
    // sysop (F9)" for "sysop eject". An empty reason falls back to the number, so 100 gives
    // "fatal: errorlevel 100".
    ProcessEnd end;
    const char* signal;
    const char* text;
  } cases[] = {
      {{0, "quit"}, nullptr, "normal"},
      {{3, "carrier lost"}, nullptr, "carrier lost"},
      {{3, "carrier lost"}, "SIGHUP", "SIGHUP from the BBS"},
      {{3, "carrier lost"}, "SIGTERM", "SIGTERM from the BBS"},
      {{4, "time limit"}, nullptr, "time up"},
      {{5, "inactivity"}, nullptr, "idle"},
      {{0, "sysop eject"}, nullptr, "ejected by the sysop (F9)"},
      {{0, "sysop drop"}, nullptr, "line dropped by the sysop (F10)"},
      {{0, "logoff after download"}, nullptr, "logoff after download"},
      {{255, "ERROR : Cannot find arj"}, nullptr, "fatal: ERROR : Cannot find arj"},
      {{100, ""}, nullptr, "fatal: errorlevel 100"},
      {{6, "no work directory"}, nullptr, "fatal: no work directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(SessionEndText(c.end, c.signal), c.text) << c.end.reason;
}

}  // namespace
}  // namespace plim
