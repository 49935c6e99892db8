// The transfer driver's command line. The driver is told the line (/B speed, /C port, the
// optional /H port base and /I IRQ, /D driver kind), the protocol (/X /K /Y /G /Z) and what
// to do: send one file (/F=name /S), send the batch list (/L=BATCH.LST /S) or receive into
// a directory (/R=DIR\). Example: a Zmodem batch at 19200 bps on port 1 through a FOSSIL is
//   "/B19200 /C1 /D2 /Z /L=BATCH.LST /S "
// After those come the door's own extra switches, each only when it applies:
//   /N=NAME  the file name an Xmodem receive stores (Xmodem carries no name)
//   /W=SECS  the caller's time left: the driver gives up after it
//   /T       the connection is a raw telnet stream (0xFF doubled, telnet commands)
//   /P=DEV   the connection is the serial device DEV, which the driver opens itself
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plim {

// What the line switches are built from: the caller's line (DoorUser) and the node control
// file's transfer-driver option, port base address text and IRQ.
struct DriverLineSettings {
  std::uint32_t baud = 0;
  std::uint32_t com_port = 0;
  std::uint32_t comm_type = 0;     // 0 FOSSIL, 1 UART, 2 DIGIBOARD
  bool driver_option = false;      // node control file: pass /H and /I
  std::string port_base = "03F8";  // hexadecimal text
  std::uint32_t irq = 4;
};

// The switches of the door's extra options (see the header comment).
struct DriverExtras {
  std::string xmodem_name;                   // /N=, for an Xmodem receive
  std::optional<std::int32_t> seconds_left;  // /W=
  bool telnet = false;                       // /T
  std::string serial_device;                 // /P=
};

// "/B.. /C.. [/H.. /I..] /D.. " followed by the protocol switch (none for Local).
std::string DriverSwitches(const DriverLineSettings& line, char protocol);
// "/F=" + name + " "
std::string SendOneArguments(std::string_view name);
// "/L=BATCH.LST "
std::string SendBatchArguments();
// "/S "
inline constexpr std::string_view kSendSwitch = "/S ";
// "/R=" + the directory with a trailing "\", upper-cased.
std::string ReceiveArguments(std::string_view directory);
// The extra switches, each followed by one blank; empty when none applies.
std::string DriverExtraSwitches(const DriverExtras& extras);
// The whole command tail: switches + transfer arguments, then the extras (separated from
// arguments that do not end in a blank by one blank).
std::string DriverCommandLine(const DriverLineSettings& line, char protocol, std::string_view arguments,
                              const DriverExtras& extras);

}  // namespace plim
