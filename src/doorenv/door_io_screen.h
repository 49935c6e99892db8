// The door's start-up screens on the terminal layer's DoorIo: a StartupScreen over it, and
// the two ways the start-up ends early (the usage screen, a fatal start-up failure).
#pragma once

#include <string_view>

#include "doorenv/startup_failure.h"
#include "doorenv/startup_screen.h"
#include "terminal/door_io.h"

namespace plim {

class DoorIoStartupScreen : public StartupScreen {
 public:
  explicit DoorIoStartupScreen(DoorIo& io) : io_(io) {}
  void ClearScreen() override { io_.ClearScreen(); }
  void SetColor(std::uint8_t fg, std::uint8_t bg) override { io_.SetColor(fg, bg); }
  void OutText(std::string_view text) override { io_.OutText(text); }
  void OutLine(std::string_view text) override { io_.OutLine(text); }
  void GotoXY(int column, int row) override { io_.GotoXY(column, row); }
  void Beep5() override { io_.Beep5(); }
  void PressAnyKey() override { io_.PressAnyKey(); }

 private:
  DoorIo& io_;
};

// Shows the failure's screen, then writes its text to the error log as a fatal error with
// its exit code, which ends the process.
[[noreturn]] void EndStartup(DoorIo& io, const StartupFailure& failure);

// The usage screen, then the end of the process with the door's current exit code.
[[noreturn]] void EndWithUsage(DoorIo& io, std::string_view program_path);

}  // namespace plim
