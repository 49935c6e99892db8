// The plim.ini keys of the caller's connection and the local console:
//   Connection=auto|stdio|socket|serial|none   which connection carries the caller (auto)
//   Telnet=yes|no                              the stream is raw telnet (socket: yes)
//   ComDevice=/dev/ttyS0                       serial device for the port (default
//                                              /dev/ttyS<port-1>); ComDevice<n> for port n
//   LocalConsole=<path>|none                   where the sysop's screen renders in a remote
//                                              stdio session (default none); a terminal
//                                              device also gives the sysop's keyboard
//   Charset=auto|cp437|utf8                    the caller's terminal: auto (default) asks
//                                              it at start-up; utf8 sends the door's
//                                              screens in UTF-8, cp437 as they are
// Keys are case-insensitive, values trimmed; unknown values keep the default.
#pragma once

#include <string>
#include <string_view>

#include "platform/connection_factory.h"

namespace plim {

enum class CharsetChoice { kAuto, kCp437, kUtf8 };

struct ConnectionConfig {
  ConnectionChoice choice = ConnectionChoice::kAuto;
  // -1: not set (socket connections then default to telnet, others not).
  int telnet = -1;
  std::string com_device;                        // "ComDevice"
  std::string com_devices[9];                    // "ComDevice1".."ComDevice9"
  std::string local_console;                     // "LocalConsole"; empty = none
  CharsetChoice charset = CharsetChoice::kAuto;  // "Charset"

  // The device of port n (1-based): ComDevice<n>, else ComDevice, else empty.
  std::string DeviceForPort(int port) const;
};

// Reads the keys from the text of plim.ini (a [section]-less or any-section key=value file).
ConnectionConfig ParseConnectionConfig(std::string_view ini_text);
// The choice named by a value ("auto", "stdio", ...), case-insensitive; nullopt-like kAuto
// for anything else.
ConnectionChoice ParseConnectionChoice(std::string_view value);

}  // namespace plim
