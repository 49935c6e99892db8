/*
 * Turns the adapter's argument list into one AdapterRequest or an Invalid status. Each argument is
 * handled on its own by its switch letter, while counters and flags record which protocols and
 * directions were seen. The combination is judged only after the loop, so the switches may come in
 * any order. The first bad argument ends the parse.
 */
#include "transfer/driver_adapter_args.h"

#include <cctype>
#include <charconv>

namespace plim {

namespace {

// The whole text has to be consumed, so "19200x" is refused, and so is an empty value. Both
// "19200" and "=19200" give 19200.
std::optional<std::int64_t> Number(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::string Value(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return std::string(text);
}

}  // namespace

Result<AdapterRequest> ParseAdapterArguments(const std::vector<std::string>& args) {
  AdapterRequest r;
  int protocols = 0;
  bool send = false, have_file = false, have_list = false, have_receive = false;
  for (const std::string& arg : args) {
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-'))
      return Status::Invalid("unexpected argument \"" + arg + "\"");
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[1])));
    std::string_view rest = std::string_view(arg).substr(2);
    // The upper limit 0x7fffffff fits both the signed and the unsigned 32-bit fields, so the cast
    // cannot change the value. The field is left untouched on failure.
    auto number = [&](auto& field) -> Status {
      auto v = Number(rest);
      if (!v || *v < 0 || *v > 0x7fffffff) return Status::Invalid("bad number in \"" + arg + "\"");
      field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
      return Status::Ok();
    };
    Status s = Status::Ok();
    switch (letter) {
      case 'B':
        s = number(r.baud);
        break;
      case 'C':
        s = number(r.com_port);
        break;
      case 'D':
        s = number(r.driver_kind);
        break;
      case 'H':
        break;  // the port base address: the serial device is named by /P or /C
      case 'I': {
        // The IRQ is checked as a number and then dropped, so "/Ix" is still an error although the
        // value is not used.
        std::uint32_t irq = 0;
        s = number(irq);
        break;
      }
      case 'X':
      case 'K':
      case 'Y':
      case 'G':
      case 'Z':
        if (!rest.empty()) return Status::Invalid("unknown switch \"" + arg + "\"");
        // Xmodem-1k is /K on the command line but '1' in the request, the letter the rest of the
        // transfer code uses.
        r.protocol = letter == 'K' ? '1' : letter;
        // Switches are counted, not distinct protocols, so "/Z /Z" counts 2 and is refused below.
        ++protocols;
        break;
      case 'F':
        r.file = Value(rest);
        have_file = true;
        break;
      case 'L':
        r.list_file = Value(rest);
        have_list = true;
        break;
      case 'R':
        r.receive_dir = Value(rest);
        have_receive = true;
        break;
      case 'S':
        if (!rest.empty()) return Status::Invalid("unknown switch \"" + arg + "\"");
        send = true;
        break;
      case 'N':
        r.xmodem_name = Value(rest);
        break;
      case 'W': {
        std::int32_t v = 0;
        s = number(v);
        // After a failed parse this stores 0, but the status check behind the switch rejects the
        // request before it can be used.
        r.seconds_left = v;
        break;
      }
      case 'Q': {
        std::int32_t v = 0;
        s = number(v);
        r.quiet_seconds = v;
        break;
      }
      case 'T':
        if (!rest.empty()) return Status::Invalid("unknown switch \"" + arg + "\"");
        r.telnet = true;
        break;
      case 'P':
        r.serial_device = Value(rest);
        break;
      default:
        return Status::Invalid("unknown switch \"" + arg + "\"");
    }
    if (!s.ok()) return s;
  }
  if (protocols != 1) return Status::Invalid("exactly one protocol switch (/X /K /Y /G /Z) is needed");
  // These are flags, so a repeated /F= counts once and its last value stands, while /F= together
  // with /L= counts 2 and is refused.
  int directions = (have_file ? 1 : 0) + (have_list ? 1 : 0) + (have_receive ? 1 : 0);
  if (directions != 1) return Status::Invalid("exactly one of /F=, /L= or /R= is needed");
  if (have_receive && send) return Status::Invalid("/S does not go with /R=");
  if (!have_receive && !send) return Status::Invalid("/F= and /L= need /S");
  if (have_file && r.file.empty()) return Status::Invalid("/F= names no file");
  if (have_list && r.list_file.empty()) return Status::Invalid("/L= names no list file");
  r.direction = have_receive ? AdapterDirection::kReceive
                : have_list  ? AdapterDirection::kSendBatch
                             : AdapterDirection::kSendOne;
  return r;
}

}  // namespace plim
