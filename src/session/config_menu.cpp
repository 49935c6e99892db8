/*
 * Shows the configuration menu and carries out the caller's choices until he presses Q.
 * ConfigurationMenu is the loop: it saves changed settings, draws the menu, reads a key and runs
 * one prompt, which changes the session and returns. Most prompts write to caller_settings, which
 * is compared with saved_settings at the top of the next round; the packet limit goes to s.menu
 * and takes no part in that save. The area prompts come from base_choice and the search for
 * archiver programs from archiver_programs.
 */
#include "session/config_menu.h"

#include <algorithm>
#include <vector>

#include "common/strings.h"
#include "session/archiver_programs.h"
#include "session/base_choice.h"

namespace plim {
namespace {

constexpr const char kOptionsTitle[] = "       Setting Options";
// The packet limit holds up to 32767 (five digits, or a sign and four).
constexpr int kMaxPacketLimit = 32767;
constexpr int kPacketLimitDigits = 5;

char UpperKey(DoorIo& io) {
  return UpperCase(std::string(1, io.GetKey()))[0];
}

// Reads keys, upper-cased, until one of `keys` arrives.
char WaitForKey(DoorIo& io, std::string_view keys) {
  for (;;) {
    const char k = UpperKey(io);
    if (k != '\0' && keys.find(k) != std::string_view::npos) return k;
  }
}

}  // namespace

void DrawConfigurationMenu(Session& s) {
  DoorIo& io = s.io;
  io.SetBackground(0);
  io.ClearScreen();
  const bool plain = s.config.plain_menu;
  io.DrawBox(
      2, 3, 78, 20,
      plain ? "   Configuration  Menu " : "   C o n f i g u r i n g    P L I M    F o r    M a x  [Linux] ");
  // `button` lacks the first letter, because DrawButton is given it as the key; `plain` holds the
  // whole text for the simple menu.
  struct Item {
    char key;
    const char* button;
    const char* plain;
  };
  static constexpr Item kItems[] = {
      {'O', "ption Set.       ", "O = Option Set"},
      {'R', "eset Messages.   ", "R = Reset Messages"},
      {'L', "imit packet size.", "L = Limit Packet Size"},
      {'D', "efault Bases.    ", "D = Default Bases"},
      {'P', "ick Archiver.    ", "P = Pick Archiver"},
      {'S', "elect Protocol.  ", "S = Select Protocol"},
      {'Q', "uit.             ", "Q = Quit"},
  };
  // The seven entries take rows 5, 7 and so on to 17, which leaves row 19 for the prompt. An added
  // entry needs this count raised and the prompt moved down.
  for (int i = 0; i < 7; ++i) {
    const int row = 5 + 2 * i;
    if (plain)
      io.ColorTextAt(5, row, 15, 1, kItems[i].plain);
    else
      io.DrawButton(5, row, kItems[i].key, kItems[i].button);
  }
  // The QWKE switch beside the list: its state is what the caller reads here.
  const bool qwke = s.caller_settings.WantsQwke();
  if (plain)
    io.ColorTextAt(40, 5, 15, 1, qwke ? "E = Extended QWK: On" : "E = Extended QWK: Off");
  else
    io.DrawButton(40, 5, 'E', qwke ? "xtended QWK: On " : "xtended QWK: Off");
  io.ColorTextAt(5, 19, 15, 1, "Configure Command: ");
}

void ConfigurationMenu(Session& s) {
  DoorIo& io = s.io;
  for (;;) {
    // A caller who changes settings and then hangs up (or whom the BBS ends) keeps them:
    // the record is written as soon as a choice made a change, not only at the main
    // menu's Q. Nothing changed, nothing written.
    if (s.caller_settings != s.saved_settings) {
      // saved_settings follows only after a successful write. After a failure the two still
      // differ, so the write is tried, and a failure logged, again on the next round.
      if (SaveCallerSettings(s.files, CallerSettingsPath(s.start_directory), s.caller_settings).ok())
        s.saved_settings = s.caller_settings;
      else
        io.LogLine("Settings not saved: " + CallerSettingsPath(s.start_directory) + " cannot be written");
    }
    DrawConfigurationMenu(s);
    const char key = UpperKey(io);
    // Cleared before the choice is looked at; a key that is not on the menu just leads to a new
    // drawing.
    io.ClearScreen();
    switch (key) {
      case 'O':
        io.LogLine("Picked files");
        PickBulletins(s);
        break;
      case 'R':
        io.LogLine("Reset messages");
        ResetMessages(s);
        break;
      case 'L':
        io.LogLine("Set package size");
        AskPacketLimit(s);
        break;
      case 'D':
        io.LogLine("Set default areas");
        ChooseBases(s);
        break;
      case 'P':
        io.LogLine("Picked Archiver");
        PickArchiver(s);
        break;
      case 'S':
        io.LogLine("Picked Protocol");
        PickProtocol(s);
        break;
      case 'E':
        ToggleQwke(s);
        break;
      // Nothing needs saving here: a change made by the last prompt was already dealt with at the
      // top of this round.
      case 'Q':
        return;
      default:
        break;
    }
  }
}

// Only the setting in memory changes; the menu's next round writes it and draws the new state.
void ToggleQwke(Session& s) {
  UserSettings& settings = s.caller_settings;
  settings.SetWantsQwke(!settings.WantsQwke());
  s.io.LogLine(settings.WantsQwke() ? "Set Extended QWK on" : "Set Extended QWK off");
}

void PickProtocol(Session& s) {
  DoorIo& io = s.io;
  io.SetBackground(0);
  io.ClearScreen();
  io.DrawBox(4, 4, 78, 15, "      Protocol   Options");
  io.SetBackground(1);
  io.SetForeground(15);
  io.MenuItemAt(6, 10, 'Z', "Modem ");
  io.MenuItemAt(15, 10, 'Y', "Modem ");
  io.MenuItemAt(24, 10, 'X', "Modem ");
  // WaitForKey lets through only X, Y and Z, so the default case is Z. No key leaves the screen
  // with the old protocol kept, so the caller has to choose one.
  switch (WaitForKey(io, "XYZ")) {
    case 'X':
      s.caller_settings.protocol = 1;
      break;
    case 'Y':
      s.caller_settings.protocol = 2;
      break;
    default:
      s.caller_settings.protocol = 0;
      break;
  }
}

void PickArchiver(Session& s) {
  DoorIo& io = s.io;
  io.SetBackground(0);
  io.ClearScreen();
  io.DrawBox(4, 4, 78, 15, kOptionsTitle);
  io.SetBackground(1);
  io.SetForeground(15);
  io.GotoXY(6, 8);
  // Searched afresh on each visit, so a program installed during the session is offered the next
  // time.
  const std::vector<int> offered =
      AvailableArchivers(s.file_system(), s.config, ProgramSearchPath(s.file_system()));
  if (offered.empty()) {
    // Nothing to choose from: the caller keeps his choice and the sysop hears of it.
    io.LogLine("No archiver program found on PATH (zipcompress, lhacompress, rarcompress, arjcompress)");
    io.OutText("No archiver is installed on this system.");
    io.GotoXY(6, 9);
    io.OutText("The sysop can find the reason in the log.");
    io.GotoXY(6, 12);
    io.PressAnyKey();
    io.SetBackground(0);
    return;
  }
  io.OutLine("Pick Your Default Archiver.");
  // Only archivers whose programs are there: choosing a missing one would end in nothing.
  struct Item {
    int code;
    char key;
    const char* text;
  };
  static constexpr Item kItems[] = {{0, 'Z', "ip "}, {2, 'L', "ha "}, {4, 'A', "rj "}, {3, 'R', "ar "}};
  std::string keys;
  for (const Item& item : kItems) {
    if (std::find(offered.begin(), offered.end(), item.code) == offered.end()) continue;
    // The first archiver found gets the fixed place and the others follow the cursor, so a missing
    // one leaves no gap. With codes 2 and 3 offered, L stands at column 6, R comes after it, and
    // `keys` is "LR".
    if (keys.empty())
      io.MenuItemAt(6, 11, item.key, item.text);
    else
      io.MenuItem(item.key, item.text);
    keys += item.key;
  }
  // `keys` must not be empty, or this would wait for ever; the return above for an empty `offered`
  // sees to that.
  const char k = WaitForKey(io, keys);
  for (const Item& item : kItems) {
    if (item.key == k) s.caller_settings.archiver = item.code;
  }
  (void)FindArchiverPrograms(s);
}

std::optional<std::int16_t> PacketLimitAnswer(std::string_view answer) {
  std::size_t i = 0;
  bool negative = false;
  // Steps over one sign at most. A lone "-" then has no digits left and is refused, like the empty
  // answer; in "--5" the second sign fails the digit test.
  if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) negative = answer[i++] == '-';
  if (i == answer.size()) return std::nullopt;
  int value = 0;
  // The cap is applied at each digit and not at the end, so a long answer cannot overflow `value`:
  // "99999" goes 9, 99, 999, 9999 and then 32767. One bad character refuses the whole answer, so
  // "12a" gives nothing, not 12.
  for (; i < answer.size(); ++i) {
    if (answer[i] < '0' || answer[i] > '9') return std::nullopt;
    // More than the setting holds asks for everything: the most it holds.
    value = std::min(value * 10 + (answer[i] - '0'), kMaxPacketLimit);
  }
  // The cap keeps both signs within 16 bits: the results run from -32767 to 32767.
  return static_cast<std::int16_t>(negative ? -value : value);
}

void AskPacketLimit(Session& s) {
  DoorIo& io = s.io;
  io.ClearScreen();
  io.DrawBox(4, 4, 78, 15, kOptionsTitle);
  io.SetBackground(1);
  io.SetForeground(14);
  io.GotoXY(6, 7);
  io.OutText(s.menu.packet_kind == PacketKind::kBlueWave
                 ? "Enter Maximum Number of Messages For Your BlueWave pack ?"
                 : "Enter Maximum Number of Messages For Your QWK pack ?");
  const std::string answer = io.PromptNumber(kPacketLimitDigits, "");
  // An answer that is no number sets 500 and does not keep the earlier limit, so pressing Enter
  // alone also changes it. A typed 0 is a valid number and is stored as 0.
  s.menu.packet_limit = PacketLimitAnswer(answer).value_or(500);
  io.GotoXY(6, 9);
  io.OutLine("Maximum Messages set to " + IntToStr(s.menu.packet_limit));
  io.GotoXY(6, 10);
  io.OutText("This is valid for ");
  io.SetForeground(140);
  io.OutText("THIS");
  io.SetForeground(7);
  io.OutLine(" session ONLY.");
  io.GotoXY(6, 12);
  io.PressAnyKey();
  io.SetBackground(0);
}

// Other keys are passed over without an echo, so the question stays on the screen until it is
// answered.
bool AskYesNo(DoorIo& io) {
  for (;;) {
    const char k = UpperKey(io);
    if (k == 'Y' || k == 'N' || k == '\r') {
      io.OutText(std::string(1, k));
      return k == 'Y';
    }
  }
}

void PickBulletins(Session& s) {
  DoorIo& io = s.io;
  io.SetBackground(0);
  io.ClearScreen();
  io.DrawBox(4, 4, 78, 15, kOptionsTitle);
  io.GotoXY(7, 6);
  io.SetBackground(1);
  struct Question {
    int row;
    const char* text;
    // Points to the setting the question fills, so one loop can serve them all; a new question
    // needs only a row here.
    std::uint8_t UserSettings::*option;
  };
  static constexpr Question kQuestions[] = {
      {6, "Do you want the LATEST INFO file included ? ", &UserSettings::include_latest},
      {8, "Do you want the WELCOME file included ? ", &UserSettings::include_welcome},
      {10, "Do you want the LOGOFF file included ? ", &UserSettings::include_logoff},
      {12, "Do you want the list of NEW files included ? ", &UserSettings::include_new_files},
  };
  for (const Question& q : kQuestions) {
    io.GotoXY(7, q.row);
    io.OutText(q.text);
    // The old value is not shown or kept: Enter counts as no, so it turns off an option that was
    // on.
    s.caller_settings.*q.option = AskYesNo(io) ? 1 : 0;
  }
  // Sets the background back to 0, so that the blue of this box does not run on into what is drawn
  // next.
  io.SetBackground(0);
}

}  // namespace plim
