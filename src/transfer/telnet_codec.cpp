/*
 * Doubles 0xFF in outgoing bytes and strips telnet commands from incoming ones. The decoder
 * handles one byte at a time and carries its position in `state_` between calls, so each incoming
 * stream needs its own decoder.
 */
#include "transfer/telnet_codec.h"

namespace plim {

namespace {
constexpr unsigned char kIac = 0xFF;
constexpr unsigned char kSb = 0xFA;
constexpr unsigned char kSe = 0xF0;
constexpr unsigned char kWill = 0xFB;
constexpr unsigned char kDont = 0xFE;
}  // namespace

void TelnetEscape(std::string_view data, std::string& out) {
  for (char c : data) {
    out += c;
    // Where char is signed, 0xFF reads as -1 and would not equal kIac without the cast.
    if (static_cast<unsigned char>(c) == kIac) out += c;
  }
}

void TelnetDecoder::Decode(std::string_view input, std::string& out) {
  for (char ch : input) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::kData:
        if (c == kIac)
          state_ = State::kIac;
        else
          out += ch;
        break;
      case State::kIac:
        if (c == kIac) {
          out += ch;
          state_ = State::kData;
        } else if (c >= kWill && c <= kDont) {
          state_ = State::kOption;
        } else if (c == kSb) {
          state_ = State::kSub;
        } else {
          state_ = State::kData;  // a two-byte command (NOP, GA, AYT, ...)
        }
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSub:
        if (c == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        // Only IAC SE ends the block: FF FA 18 FF FF FF F0 41 yields just 41.
        state_ = c == kSe ? State::kData : State::kSub;
        break;
    }
  }
}

}  // namespace plim
