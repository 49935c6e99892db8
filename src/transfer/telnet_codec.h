// Telnet framing for a transfer over a raw telnet connection. Outgoing data doubles every
// 0xFF (IAC). Incoming data turns IAC IAC into one 0xFF and drops the telnet commands:
// IAC WILL/WONT/DO/DONT <option> (3 bytes), IAC SB ... IAC SE (subnegotiation), and any
// other IAC <command> (2 bytes). The decoder keeps its state across reads, so a command
// split between two reads is still removed.
#pragma once

#include <string>
#include <string_view>

namespace plim {

// Appends `data` to `out` with every 0xFF doubled.
void TelnetEscape(std::string_view data, std::string& out);

class TelnetDecoder {
 public:
  // Appends the data bytes of `input` to `out`.
  void Decode(std::string_view input, std::string& out);

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  State state_ = State::kData;
};

}  // namespace plim
