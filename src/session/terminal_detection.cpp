/*
 * Finds out what the caller's terminal can do by sending probes and reading the replies, then
 * settles the user's emulation and returns the findings. A probe purges stale input, is sent,
 * waits for a first byte and collects the rest; two parsers turn cursor reports into numbers. The
 * emulation must be settled before the screen length and UTF-8 steps, because it decides whether
 * they run.
 */
#include "session/terminal_detection.h"

#include "common/strings.h"
#include "session/system_info.h"

namespace plim {
namespace {

constexpr int kPauseMs = 10;

// Pauses 10 ms at a time until a byte waits or n - 1 pauses have passed.
bool WaitForAnswer(DoorIo& io, int n) {
  // With n = 150 this allows 149 pauses, about 1.5 seconds; the check after the loop catches a
  // byte that came in during the last pause.
  for (int i = 0; i < n - 1; ++i) {
    if (io.RemoteCharWaiting()) return true;
    io.clock().SleepMs(kPauseMs);
  }
  return io.RemoteCharWaiting();
}

// Takes every waiting byte (10 ms after each), then purges both directions.
std::string Collect(DoorIo& io) {
  std::string got;
  // A gap of more than about 10 ms ends the loop, and the purge drops what comes later. Callers
  // that need a whole report therefore sleep 50 ms before collecting.
  while (io.RemoteCharWaiting()) {
    got += io.ReadRemoteChar();
    io.clock().SleepMs(kPauseMs);
  }
  io.PurgeInput();
  io.PurgeOutput();
  return got;
}

void Report(DoorIo& io, const std::string& text, bool newline) {
  io.WriteCaseColoured(text, newline);
}

// The caller's line as it truly is here (the serial driver kinds of the node file have no
// meaning on this system).
std::string CommLine(DoorIo& io) {
  const bool telnet = io.ChildConnection().telnet;
  switch (io.connection().kind()) {
    case ConnectionKind::kStdio:
      return telnet ? "\xFE Using Telnet On Standard Input/Output" : "\xFE Using Standard Input/Output";
    case ConnectionKind::kSocket:
      return telnet ? "\xFE Using Telnet Socket" : "\xFE Using Socket";
    case ConnectionKind::kSerial:
      return "\xFE Using Serial Port";
    case ConnectionKind::kNone:
      break;
  }
  // Empty means no connection, and DetectTerminal then writes no line for it.
  return {};
}

}  // namespace

int ColumnFromReport(const std::string& report) {
  // Searching from the end picks the last report when several arrived together. For ESC "[24;80R"
  // the semicolon is at 4 and R at 7, which gives 80.
  const std::size_t esc = report.rfind("\x1b[");
  if (esc == std::string::npos) return 0;
  const std::size_t semi = report.find(';', esc);
  const std::size_t r = report.find('R', esc);
  // Refuses an empty number and more than four digits, so the sum below cannot overflow.
  if (semi == std::string::npos || r == std::string::npos || r <= semi + 1 || r - semi > 5) return 0;
  int column = 0;
  for (std::size_t i = semi + 1; i < r; ++i) {
    if (report[i] < '0' || report[i] > '9') return 0;
    column = column * 10 + (report[i] - '0');
  }
  return column;
}

int ScreenRowsFromReport(const std::string& report) {
  if (report.size() < 3) return 24;
  const std::size_t semi = report.find(';');
  // The test for semi < 2 keeps the unsigned semi - 2 from wrapping round. ESC "[25;80R" has it at
  // 4, so two characters, "25", are taken.
  if (semi == std::string::npos || semi < 2) return 24;
  const std::string digits = report.substr(2, semi - 2);
  if (digits.empty() || digits.size() > 4) return 24;
  for (char c : digits)
    if (c < '0' || c > '9') return 24;
  return StrToInt(digits);
}

DetectionFindings DetectTerminal(DoorIo& io, bool probe_utf8) {
  DoorUser& user = io.user();
  const bool remote = !user.local_mode;
  DetectionFindings f;
  // Provisional: a repeated detection arrives with ASCII still set, and the output up to the
  // decision below runs as ANSI.
  user.emulation = Emulation::kAnsi;
  io.ClearScreen();
  Report(io, "\xFE Detecting RIP Graphics.......", false);

  if (remote) {
    io.PurgeInput();
    io.ColorText(0, 0, kRipProbe);
    if (WaitForAnswer(io, 50)) {
      f.rip = true;
      Collect(io);
    }
  }
  if (f.rip) {
    io.OutLine("");
    Report(io, "\xFE Detecting MAX Graphics.......", false);
    io.PurgeInput();
    io.ColorText(0, 0, kMaxProbe);
    if (WaitForAnswer(io, 150)) {
      f.max = true;
      // The decision below tests rip before max, so a MAX terminal would be settled as RIP if this
      // stayed set.
      f.rip = false;
      Collect(io);
    }
  }
  io.OutLine("");
  if (!f.max && !f.rip) Report(io, "\xFE Detecting ANSI Graphics......", false);

  // Sent even after RIP or MAX answered; those rank higher below, so the result then only fills in
  // the findings.
  if (remote) {
    io.PurgeInput();
    io.ColorText(0, 0, kAvatarAnsiProbe);
    WaitForAnswer(io, 150);
    io.clock().SleepMs(50);
    for (char c : Collect(io)) {
      if (c == '7') f.avatar = true;
      if (c == '[') f.ansi = true;
    }
  }

  io.OutLine("");
  if (f.rip)
    user.emulation = Emulation::kRip;
  else if (f.max)
    user.emulation = Emulation::kMax;
  else if (f.avatar)
    user.emulation = Emulation::kAvatar;
  else if (f.ansi)
    user.emulation = Emulation::kAnsi;
  else if (remote) {
    user.emulation = Emulation::kAscii;
    Report(io, "\xFE No Graphics Detected.........", true);
  } else {
    user.emulation = Emulation::kAnsi;
  }

  if (user.emulation != Emulation::kAscii && user.emulation != Emulation::kMax) {
    Report(io, "\xFE Detecting Screen Length......", false);
    // An ANSI terminal stops the cursor at its bottom edge, which lets the reported row stand for
    // the screen length.
    io.CursorDown(25);
    int rows = 24;
    if (remote) {
      io.PurgeInput();
      io.ColorText(0, 0, kScreenLengthProbe);
      WaitForAnswer(io, 150);
      io.clock().SleepMs(50);
      const std::string report = Collect(io);
      rows = ScreenRowsFromReport(report);
      f.screen_columns = ColumnFromReport(report);
    }
    f.screen_rows = rows;
    io.GotoXY(1, 4);
    Report(io, "\xFE Screen Length Set To " + IntToStr(rows) + " Rows.", true);
  } else {
    f.screen_rows = 25;
  }

  if (remote && probe_utf8 && user.emulation != Emulation::kAscii && user.emulation != Emulation::kAvatar) {
    // The probe's bytes go out raw, whatever the caller's character set is taken to be.
    io.PurgeInput();
    // Starting from column 1 makes the reported column count the glyphs drawn: one glyph leaves
    // the cursor in column 2, two separate characters leave it in column 3.
    io.SendRemote("\r");
    io.connection().Send(std::string(kUtf8ProbeCharacter) + kScreenLengthProbe);
    WaitForAnswer(io, 150);
    io.clock().SleepMs(50);
    f.utf8 = ColumnFromReport(Collect(io)) == 2;
    // Wipes the probe character off the display line.
    io.SendRemote("\r\x1b[K");
    if (f.utf8) Report(io, "\xFE UTF-8 Terminal Detected......", true);
  }

  if (!remote) {
    Report(io, "\xFE Local Mode Now Active........", true);
  } else {
    switch (user.emulation) {
      case Emulation::kAnsi:
        Report(io, "\xFE ANSI Graphics Detected.......", true);
        break;
      case Emulation::kAvatar:
        Report(io, "\xFE AVATAR Graphics Detected.....", true);
        break;
      case Emulation::kRip:
        Report(io, "\xFE RIP Graphics Detected........", true);
        break;
      case Emulation::kMax:
        Report(io, "\xFE MAX Graphics Detected........", true);
        break;
      case Emulation::kAscii:
        break;
    }
  }
  io.OutLine("");
  Report(io, "\xFE " + MultitaskerName() + " Detected", true);
  if (remote) {
    if (const std::string line = CommLine(io); !line.empty()) Report(io, line, false);
  }
  io.WaitSeconds(1);
  io.console().set_attr(0x07);
  return f;
}

}  // namespace plim
