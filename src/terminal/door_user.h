// DoorUser: the caller of the session and the state of the line and the time limit, one
// record for the whole run. Filled from the program-start defaults, the drop file and the
// command line; read and changed by the output, key-input and time-check code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plim {

enum class Emulation : std::uint8_t { kAscii = 0, kAnsi = 1, kAvatar = 2, kRip = 3, kMax = 4 };

// The BBS name of a session (and of a node control file) that no drop file, node file or
// BBS configuration has named yet.
inline constexpr const char kUnsetBbsName[] = "The_BBS";

struct DoorUser {
  std::string user_name = "Joe User";       // text 40
  std::string alias = "Joe User";           // text 40
  std::string password = "GRAVYBOT";        // text 40; default comes from plim.ini
  std::string city = "AnyTown, AnyState";   // text 40
  std::string home_phone = "123-456-7890";  // text 15
  std::string data_phone = "123-456-7890";  // text 15
  std::string bbs_name = kUnsetBbsName;     // text 30
  std::string sysop_name = "The SysOp";     // text 30
  std::uint16_t security_level = 500;
  std::uint16_t record_number = 0;
  std::int16_t minutes_to_event = 1400;  // 0 = none
  std::uint8_t com_port = 0;             // 0 = local session
  std::uint32_t baud = 0;
  std::uint32_t locked_baud = 0;
  std::uint32_t comm_type = 1;  // serial driver kind
  bool comm_open = false;
  std::uint16_t in_buffer_size = 4096;
  std::uint16_t out_buffer_size = 4096;
  std::uint8_t irq = 4;
  std::uint8_t data_bits = 8;
  char parity = 'N';
  std::uint8_t stop_bits = 1;
  std::uint8_t node = 1;
  bool local_keyboard = true;
  bool status_line_on = true;
  std::uint8_t screen_rows = 25;
  std::uint8_t window_bottom = 25;
  std::int32_t seconds_left = 86400;
  std::int32_t minutes_left = 1440;
  std::uint16_t idle_seconds = 0;
  bool time_limit_on = true;
  bool inactivity_on = true;
  bool last_key_local = true;
  bool online = true;

  // Session values kept with it.
  std::string first_name = "Joe";  // text 20
  std::string last_name = "User";  // text 20
  Emulation emulation = Emulation::kAnsi;
  // What the drop file says of the caller's terminal (DOOR32.SYS line 10, DORINFO line 10,
  // DOOR.SYS line 20), used when the terminal answers no probe; unset when it says nothing.
  std::optional<Emulation> drop_file_emulation;
  bool local_mode = false;
  bool exit_signal = false;
  // The errorlevel the door ends with: every early end (carrier lost, time used up,
  // inactivity, the sysop's eject, a fatal error) sets it before it ends the process.
  int exit_code = 0;
  std::string alternate_file;  // text 80, /F=

  void SetMinutesLeft(std::int32_t minutes) {
    minutes_left = minutes;
    seconds_left = minutes * 60;
  }
  // After seconds_left changed (the time check, the sysop's F5/F6): the whole minutes left
  // follow, and so do the minutes to the next event.
  void MinutesFromSeconds() {
    minutes_left = seconds_left / 60;
    minutes_to_event = static_cast<std::int16_t>(minutes_left & 0xFFFF);
  }
};

}  // namespace plim
