// LineChoice: how the caller's line reaches the door, as far as the drop file says. A
// DOOR32.SYS names it (local, the caller on standard input/output, an inherited socket in
// telnet mode, an inherited serial descriptor); the older drop files only give a port
// number, and the session then picks the connection from plim.ini and ComPort.
#pragma once

namespace plim {

enum class LineKind {
  kFromSettings,  // no choice made by the drop file: plim.ini and ComPort decide
  kLocal,         // no remote caller
  kStdio,         // the caller is on standard input and output
  kSocket,        // an inherited, connected socket descriptor
  kSerial,        // an inherited serial-port descriptor
};

struct LineChoice {
  LineKind kind = LineKind::kFromSettings;
  int descriptor = -1;  // kSocket, kSerial: the inherited descriptor
  bool telnet = false;  // kSocket: the connection speaks telnet (IAC doubling, commands stripped)

  friend bool operator==(const LineChoice&, const LineChoice&) = default;
};

}  // namespace plim
