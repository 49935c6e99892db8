/*
 * Builds the driver's command line as plain text, with a blank between switches. DriverCommandLine
 * joins the line and protocol switches, the caller's transfer arguments and the extras, in that
 * order. The result is later split into arguments again, so the values put in must not contain
 * blanks.
 */
#include "transfer/driver_command.h"

#include <cctype>

#include "transfer/protocol.h"

namespace plim {

std::string DriverSwitches(const DriverLineSettings& line, char protocol) {
  std::string s = "/B" + std::to_string(line.baud) + " ";
  s += "/C" + std::to_string(line.com_port) + " ";
  if (line.driver_option) {
    s += "/H" + line.port_base + " ";
    s += "/I" + std::to_string(line.irq) + " ";
  }
  // The two numberings differ: comm_type 0, 1 and 2 become /D2, /D1 and /D3.
  switch (line.comm_type) {
    case 0:
      s += "/D2 ";
      break;
    case 1:
      s += "/D1 ";
      break;
    case 2:
      s += "/D3 ";
      break;
    default:
      break;  // no driver kind the driver knows: no /D switch
  }
  s += ProtocolDriverSwitch(protocol);
  return s;
}

std::string SendOneArguments(std::string_view name) {
  return "/F=" + std::string(name) + " ";
}

std::string SendBatchArguments() {
  return "/L=BATCH.LST ";
}

std::string ReceiveArguments(std::string_view directory) {
  std::string d(directory);
  if (d.empty() || d.back() != '\\') d += '\\';
  for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "/R=" + d;
}

std::string DriverExtraSwitches(const DriverExtras& extras) {
  std::string s;
  if (!extras.xmodem_name.empty()) s += "/N=" + extras.xmodem_name + " ";
  // Negative time is sent as 0, because the adapter refuses a negative number: -5 gives "/W=0".
  if (extras.seconds_left)
    s += "/W=" + std::to_string(*extras.seconds_left < 0 ? 0 : *extras.seconds_left) + " ";
  if (extras.telnet) s += "/T ";
  if (!extras.serial_device.empty()) s += "/P=" + extras.serial_device + " ";
  return s;
}

std::string DriverCommandLine(const DriverLineSettings& line, char protocol, std::string_view arguments,
                              const DriverExtras& extras) {
  std::string s = DriverSwitches(line, protocol);
  s += arguments;
  std::string more = DriverExtraSwitches(extras);
  if (!more.empty()) {
    // Receive arguments end in a backslash, so without this blank "/R=C:\UP\" and "/T " would run
    // together into one argument.
    if (!s.empty() && s.back() != ' ') s += ' ';
    s += more;
  }
  return s;
}

}  // namespace plim
