/*
 * Checks how DoorIo waits for keys and what it does meanwhile: GetKey takes keys from the line and
 * the sysop's keyboard, acts on function keys itself, and runs the time checks that can end the
 * door. The exit codes tell the endings apart: 5 for inactivity, 4 for the time limit, 3 for a
 * lost carrier, 0 for the sysop's F9 or F10. Time is the rig's fake clock, which moves on while
 * GetKey waits, so a wait of minutes passes without real delay. Calls that may end the door run
 * inside ExitCodeOf.
 */
#include <gtest/gtest.h>

#include "door_io_rig.h"
#include "platform/signal_hangup.h"

namespace plim::test {
namespace {

TEST(GetKeyTest, ReturnsRemoteAndLocalKeys) {
  IoRig rig;
  rig.conn.Type("a");
  EXPECT_EQ(rig.io->GetKey(), 'a');
  EXPECT_FALSE(rig.user.last_key_local);
  rig.keyboard.Type("z");
  EXPECT_EQ(rig.io->GetKey(), 'z');
  EXPECT_TRUE(rig.user.last_key_local);
  EXPECT_EQ(rig.io->last_local_key(), "z");
}

TEST(GetKeyTest, LocalCursorKeyIsNulWithItsScanCode) {
  IoRig rig;
  rig.keyboard.TypeExtended(scan::kLeft);
  EXPECT_EQ(rig.io->GetKey(), '\0');
  EXPECT_TRUE(rig.user.last_key_local);
  // The length is given because the string begins with NUL, which would otherwise end it at once.
  // The second character, K, is 0x4B, the scan code of the left arrow.
  EXPECT_EQ(rig.io->last_local_key(), std::string("\0K", 2));
}

TEST(GetKeyTest, FunctionKeysAreNeverReturned) {
  IoRig rig;
  for (std::uint8_t scan_code :
       {std::uint8_t{0x3E}, std::uint8_t{0x42}, std::uint8_t{0x68}, std::uint8_t{0x71}})
    rig.keyboard.TypeExtended(scan_code);  // F4, F8, Alt+F1, Alt+F10: nothing
  rig.keyboard.Type("k");
  // The function keys were queued first, so getting k from a single call proves that GetKey went
  // past them without returning.
  EXPECT_EQ(rig.io->GetKey(), 'k');
}

TEST(GetKeyTest, LocalKeyboardOffIgnoresSysopKeys) {
  IoRig rig;
  rig.user.local_keyboard = false;
  rig.keyboard.TypeExtended(0x43);  // F9 would end the door
  rig.conn.Type("r");
  EXPECT_EQ(rig.io->GetKey(), 'r');
  // The F9 is still queued: with the local keyboard off, keys are left unread rather than read and
  // dropped.
  EXPECT_TRUE(rig.keyboard.KeyPressed());
}

TEST(GetKeyTest, LocalSessionNeverReadsTheDriver) {
  IoRig rig(false);
  rig.conn.Type("x");
  rig.keyboard.Type("y");
  EXPECT_EQ(rig.io->GetKey(), 'y');
  // Not even the status may be asked for, since a local session has no line behind the driver.
  EXPECT_EQ(rig.conn.receive_calls, 0);
  EXPECT_EQ(rig.conn.status_calls, 0);
}

TEST(TimeCheckTest, BellOnceAtSixtyIdleSecondsThenEndAtThreeHundred) {
  IoRig rig;
  rig.conn.TakeOutput();
  // No key is queued, so GetKey keeps waiting until the inactivity check ends the door.
  const int code = ExitCodeOf([&] { rig.io->GetKey(); });
  EXPECT_EQ(code, 5);
  EXPECT_EQ(rig.io->exit_code(), 5);
  EXPECT_EQ(rig.conn.output, "\a");  // one bell, at 60
  EXPECT_EQ(rig.user.idle_seconds, 300);
  EXPECT_EQ(rig.clock.MonotonicMs() / 1000, 300);
}

TEST(TimeCheckTest, LateCheckPassingSixtyGivesNoBell) {
  IoRig rig;
  rig.io->StartTimeCheck();
  // The bell belongs to the check that finds exactly 60 idle seconds. Here 58 + 3 = 61 steps over
  // that value, so the bell is skipped, not made up for later.
  rig.user.idle_seconds = 58;
  rig.clock.AdvanceSeconds(3);  // 61: the check came late
  rig.conn.TakeOutput();
  rig.io->TimeCheck();
  EXPECT_EQ(rig.user.idle_seconds, 61);
  EXPECT_EQ(rig.conn.output, "");
}

TEST(TimeCheckTest, MaxEmulationGetsNoBellAndLocalBellGoesToTheConsole) {
  IoRig max_rig(true, Emulation::kMax);
  // 59 + 1 makes exactly 60, the moment at which the bell is due, so silence on the line comes
  // from the emulation and not from the timing.
  max_rig.user.idle_seconds = 59;
  max_rig.clock.AdvanceSeconds(1);
  max_rig.conn.TakeOutput();
  max_rig.io->TimeCheck();
  EXPECT_EQ(max_rig.conn.output, "");

  IoRig local(false);
  local.user.idle_seconds = 59;
  local.clock.AdvanceSeconds(1);
  local.io->TimeCheck();
  EXPECT_EQ(local.console.bell_count(), 1);
}

TEST(TimeCheckTest, TimeLimitEndsWithFour) {
  IoRig rig;
  // One minute runs out long before the 300 idle seconds, so code 4 cannot be confused with the
  // inactivity ending.
  rig.user.SetMinutesLeft(1);
  const int code = ExitCodeOf([&] { rig.io->GetKey(); });
  EXPECT_EQ(code, 4);
  EXPECT_EQ(rig.user.seconds_left, 0);
}

TEST(TimeCheckTest, MinutesFollowSeconds) {
  IoRig rig;
  rig.user.SetMinutesLeft(10);
  rig.clock.AdvanceSeconds(61);
  rig.io->TimeCheck();
  // 600 - 61 = 539 seconds, and 539 / 60 rounds down to 8 minutes; the minutes to the event follow
  // the same figure.
  EXPECT_EQ(rig.user.seconds_left, 539);
  EXPECT_EQ(rig.user.minutes_left, 8);
  EXPECT_EQ(rig.user.minutes_to_event, 8);
}

TEST(TimeCheckTest, InactivityAndLimitOffChargeNothing) {
  IoRig rig;
  rig.user.inactivity_on = false;
  rig.user.time_limit_on = false;
  // One second short of the ending: with inactivity off, the check resets the count to 0 instead
  // of adding to it.
  rig.user.idle_seconds = 299;
  rig.clock.AdvanceSeconds(500);
  rig.io->TimeCheck();
  EXPECT_EQ(rig.user.idle_seconds, 0);
  EXPECT_EQ(rig.user.seconds_left, 86400);
}

TEST(TimeCheckTest, WorkBeforeTheWaitIsChargedToTheLimitNotToInactivity) {
  IoRig rig;
  rig.user.seconds_left = 1000;
  rig.clock.AdvanceSeconds(400);  // a long packing run between keys
  // The first check of the wait charges the 400 seconds to the time left, none as idle time:
  // the caller is timed out 300 idle seconds into the wait, not at once.
  EXPECT_EQ(ExitCodeOf([&] { rig.io->GetKey(); }), 5);
  // 400 seconds of work plus 300 of waiting. The time left is 1000 - 400 - 299 = 301, as the last
  // idle second is not charged.
  EXPECT_EQ(rig.clock.MonotonicMs() / 1000, 700);
  EXPECT_EQ(rig.user.seconds_left, 301);  // the ending check stops before charging its second
}

TEST(TimeCheckTest, SessionAcrossMidnightIsChargedRealTime) {
  IoRig rig;
  rig.clock.SetUnixTime(1700006390);  // 23:59:50 UTC
  // Restarts the count at the new clock time, so the next check charges the 20 seconds from here
  // and nothing for the clock being set.
  rig.io->StartTimeCheck();
  rig.clock.AdvanceSeconds(20);  // 00:00:10 next day
  rig.io->TimeCheck();
  EXPECT_EQ(rig.user.seconds_left, 86400 - 20);
}

TEST(TimeCheckTest, CarrierLossEndsWithThree) {
  IoRig rig;
  rig.conn.Type("ab");
  // The carrier falls once the typed keys have been read, so both keys still arrive and the third
  // call meets the loss.
  rig.conn.drop_when_drained = true;
  EXPECT_EQ(rig.io->GetKey(), 'a');
  EXPECT_EQ(rig.io->GetKey(), 'b');
  const std::int64_t before = rig.clock.MonotonicMs();
  EXPECT_EQ(ExitCodeOf([&] { rig.io->GetKey(); }), 3);
  EXPECT_LE(rig.clock.MonotonicMs() - before, 1000);  // noticed within one second
}

TEST(TimeCheckTest, HangupSignalCountsAsCarrierLoss) {
  IoRig rig(false);  // even in a local session
  TEST_SetHangupFlag(true);
  const int code = ExitCodeOf([&] { rig.io->GetKey(); });
  // The flag does not belong to the rig, so it is cleared before the check; left set, it would end
  // the door in later tests too.
  TEST_SetHangupFlag(false);
  EXPECT_EQ(code, 3);
}

// A sysop key with the caller's seconds left before and after it is pressed.
struct SecondsCase {
  std::uint8_t scan_code;
  std::int32_t before;
  std::int32_t after;
};

class FiveMinuteKeysTest : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(FiveMinuteKeysTest, StayWithinBounds) {
  IoRig rig;
  rig.user.seconds_left = GetParam().before;
  rig.io->SysopKey(GetParam().scan_code);
  // F5 (0x3F) takes 300 seconds but stops at 1, so 100 becomes 1 and not -200; F6 (0x40) adds 300
  // but stops at a full day, so 86300 becomes 86400. The minutes are rounded down, which makes
  // them 0 for a single second.
  EXPECT_EQ(rig.user.seconds_left, GetParam().after);
  EXPECT_EQ(rig.user.minutes_left, GetParam().after / 60);
  rig.io->DrawStatusLine();
  const std::string mirrored = rig.console.RowText(24);
  // The opposite key and then the first one again draw the message twice more over the status
  // line, with the time ending where it was: 100 goes to 1, to 301 and back to 1.
  rig.io->SysopKey(GetParam().scan_code == 0x3F ? 0x40 : 0x3F);  // and back
  rig.io->SysopKey(GetParam().scan_code);
  // On the status line, never on the caller's rows; the next status line replaces it.
  EXPECT_EQ(rig.console.RowTextTrimmed(25).substr(59),
            "Minutes Left: " + std::to_string(rig.user.minutes_left));
  EXPECT_EQ(rig.console.RowText(24), mirrored);
  rig.io->SysopKey(0x41);  // F7 twice: off and on again, no digits left standing
  rig.io->SysopKey(0x41);
  EXPECT_EQ(rig.console.RowTextTrimmed(25).substr(59), "Port: 1  (F1 : Help)");
  EXPECT_EQ(rig.console.RowText(24), mirrored);
}

INSTANTIATE_TEST_SUITE_P(Bounds, FiveMinuteKeysTest,
                         ::testing::Values(SecondsCase{0x3F, 1000, 700}, SecondsCase{0x3F, 100, 1},
                                           SecondsCase{0x40, 1000, 1300}, SecondsCase{0x40, 86300, 86400},
                                           SecondsCase{0x40, 86399, 86400}));

TEST(SysopKeyTest, F9EjectsWithZeroAndLeavesTheLine) {
  IoRig rig;
  rig.keyboard.TypeExtended(0x43);
  EXPECT_EQ(ExitCodeOf([&] { rig.io->GetKey(); }), 0);
  EXPECT_TRUE(rig.conn.carrier);
  // An empty log means DTR was not touched, so the caller keeps the carrier and can return to the
  // BBS.
  EXPECT_EQ(rig.conn.dtr_log, "");
  // The caller is told why the door ended under him.
  EXPECT_NE(rig.conn.output.find("The SysOp has ended your time in this door. Returning you to the BBS..."),
            std::string::npos);
}

TEST(SysopKeyTest, F10HangsUpARemoteCallerAndEndsWithZero) {
  IoRig rig;
  rig.keyboard.TypeExtended(0x44);
  EXPECT_EQ(ExitCodeOf([&] { rig.io->GetKey(); }), 0);
  EXPECT_FALSE(rig.conn.carrier);
  // DTR goes low and then high again, one hang-up attempt; that was enough, as the carrier fell.
  EXPECT_EQ(rig.conn.dtr_log, "01");
  EXPECT_EQ(rig.io->exit_code(), 0);
}

TEST(SysopKeyTest, F10InALocalSessionLeavesTheLineAlone) {
  IoRig rig(false);
  rig.keyboard.TypeExtended(0x44);
  EXPECT_EQ(ExitCodeOf([&] { rig.io->GetKey(); }), 0);
  EXPECT_EQ(rig.conn.dtr_log, "");
}

TEST(SysopKeyTest, HangUpRetriesWhileCarrierStays) {
  IoRig rig;
  // The carrier now survives the DTR drop, so HangUp goes through all its attempts: three low and
  // high pairs and three modem escapes.
  rig.conn.dtr_drops_carrier = false;
  rig.conn.TakeOutput();
  rig.io->HangUp();
  EXPECT_EQ(rig.io->exit_code(), 3);
  EXPECT_EQ(rig.conn.dtr_log, "010101");
  const std::string out = rig.conn.TakeOutput();
  EXPECT_NE(out.find(" CLICK! "), std::string::npos);
  std::size_t hangups = 0;
  // The search moves on by one character, so a run of four plus signs would count twice; a total
  // of 3 therefore also means that the escapes do not run together.
  for (std::size_t p = out.find("+++"); p != std::string::npos; p = out.find("+++", p + 1)) ++hangups;
  EXPECT_EQ(hangups, 3u);
  EXPECT_NE(out.find("ATH0\r"), std::string::npos);
}

TEST(SysopKeyTest, ShellAndChatRunThroughTheHooks) {
  IoRig rig;
  int shells = 0, chats = 0;
  bool limits_during_shell = true;
  rig.io->sysop_hooks().shell = [&] {
    ++shells;
    // The limits are read inside the hook because SysopKey turns them on again afterwards; checked
    // later, they would look as if they had never been off.
    limits_during_shell = rig.user.time_limit_on || rig.user.inactivity_on;
  };
  rig.io->sysop_hooks().chat = [&] { ++chats; };
  rig.io->SysopKey(0x3C);
  rig.io->SysopKey(0x3D);
  rig.io->set_in_chat(true);
  rig.io->SysopKey(0x3D);  // not again while chatting
  EXPECT_EQ(shells, 1);
  EXPECT_EQ(chats, 1);
  EXPECT_FALSE(limits_during_shell);
  EXPECT_TRUE(rig.user.time_limit_on);
  EXPECT_TRUE(rig.user.inactivity_on);
}

TEST(StatusLineTest, DrawAndRemove) {
  IoRig rig;
  rig.user.user_name = "Ann Smith";
  rig.user.baud = 38400;
  rig.user.node = 2;
  rig.user.security_level = 100;
  rig.io->DrawStatusLine();
  EXPECT_EQ(rig.console.RowText(25),
            " User: Ann Smith           BPS: 38400 Node: 2   Sec: 100   Port: 1  (F1 : Help) ");
  EXPECT_EQ(rig.console.cell(1, 25).attr, 0x1F);
  EXPECT_EQ(rig.console.cell(8, 25).attr, 0x1B);
  // The window ends at row 24 while the line is shown, which keeps the caller's scrolling text off
  // row 25; removing the line gives the row back.
  EXPECT_EQ(rig.console.window_bottom(), 24);
  EXPECT_EQ(rig.user.window_bottom, 24);
  rig.io->SysopKey(0x41);  // F7 toggles off
  EXPECT_FALSE(rig.user.status_line_on);
  EXPECT_EQ(rig.console.RowTextTrimmed(25), "");
  EXPECT_EQ(rig.console.window_bottom(), 25);
}

TEST(StatusLineTest, F1TogglesTheHelpLine) {
  IoRig rig;
  rig.io->DrawStatusLine();
  rig.io->SysopKey(0x3B);
  EXPECT_EQ(rig.console.RowText(25),
            " F1:Toggle F2:Shell F3:Chat F4:          F5:-5 Min F6:+5 Min F9:Eject F10:Drop  ");
  EXPECT_EQ(rig.console.RowText(24).substr(60, 11), "Available: ");
  // The second F1 must bring the user line back, not leave row 25 empty.
  rig.io->SysopKey(0x3B);
  EXPECT_TRUE(rig.user.status_line_on);
  EXPECT_EQ(rig.console.RowText(25).substr(1, 5), "User:");
}

TEST(KeyWaitingTest, NoCarrierAnswersFalse) {
  IoRig rig;
  // A local key is waiting, yet the answer is false: a lost carrier outranks it, and the call also
  // marks the user offline.
  rig.keyboard.Type("x");
  rig.conn.carrier = false;
  EXPECT_FALSE(rig.io->KeyWaiting());
  EXPECT_FALSE(rig.user.online);
}

TEST(KeyWaitingTest, PauseOrKeyStopsEarlyAndKeepsTheKey) {
  IoRig rig;
  rig.io->PauseOrKey(500);
  EXPECT_EQ(rig.clock.MonotonicMs(), 500);
  rig.conn.Type("k");
  rig.io->PauseOrKey(500);
  // The clock has not moved since the first pause, so the waiting key ended the second one at
  // once; GetKey below still finds that key.
  EXPECT_EQ(rig.clock.MonotonicMs(), 500);
  EXPECT_EQ(rig.io->GetKey(), 'k');
}

}  // namespace
}  // namespace plim::test
