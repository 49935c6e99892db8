// The transfer driver adapter's reading of its command line: the switches the door builds
// (see driver_command.h) parsed into one request. Switch letters are matched in either case;
// a value follows the letter directly (/B19200) or after '=' (/F=NAME).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"

namespace plim {

enum class AdapterDirection { kSendOne, kSendBatch, kReceive };

struct AdapterRequest {
  std::uint32_t baud = 0;
  std::uint32_t com_port = 0;
  std::uint32_t driver_kind = 0;  // /D: 1 UART, 2 FOSSIL, 3 DIGIBOARD (not needed here)
  char protocol = 'Z';            // X 1 Y G Z
  AdapterDirection direction = AdapterDirection::kSendOne;
  std::string file;                           // /F=
  std::string list_file;                      // /L=
  std::string receive_dir;                    // /R=
  std::string xmodem_name;                    // /N=
  std::optional<std::int32_t> seconds_left;   // /W=
  std::optional<std::int32_t> quiet_seconds;  // /Q=: no-traffic limit (default kDefaultQuietSeconds)
  bool telnet = false;                        // /T
  std::string serial_device;                  // /P=
};

// Without /Q the adapter gives up after this long without a byte in either direction.
inline constexpr std::int32_t kDefaultQuietSeconds = 60;

// Parses the arguments (argv without the program name). Invalid when a switch is unknown,
// a number is not a number, no protocol or more than one is given, or the direction is
// not exactly one of /F= with /S, /L= with /S, or /R=.
Result<AdapterRequest> ParseAdapterArguments(const std::vector<std::string>& args);

}  // namespace plim
