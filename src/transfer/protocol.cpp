/*
 * Maps a protocol letter to its driver switch, its name and its batch kind, without any state.
 * Letters match exactly, so 'z' falls to the default and yields false or an empty text.
 * ProtocolForSavedCode goes the other way, from a stored number to a letter.
 */
#include "transfer/protocol.h"

namespace plim {

bool IsProtocolLetter(char letter) {
  switch (letter) {
    case kProtocolXmodem:
    case kProtocolXmodem1k:
    case kProtocolYmodem:
    case kProtocolYmodemG:
    case kProtocolZmodem:
    case kProtocolLocal:
      return true;
    default:
      return false;
  }
}

bool IsSingleFileProtocol(char letter) {
  return letter == kProtocolXmodem || letter == kProtocolXmodem1k;
}

// Local shares the empty result with unknown letters; IsProtocolLetter tells them apart.
std::string_view ProtocolDriverSwitch(char letter) {
  switch (letter) {
    case kProtocolXmodem:
      return "/X ";
    case kProtocolXmodem1k:
      return "/K ";
    case kProtocolYmodem:
      return "/Y ";
    case kProtocolYmodemG:
      return "/G ";
    case kProtocolZmodem:
      return "/Z ";
    default:
      return "";
  }
}

std::string_view ProtocolName(char letter) {
  switch (letter) {
    case kProtocolXmodem:
      return "Xmodem";
    case kProtocolXmodem1k:
      return "Xmodem-1k";
    case kProtocolYmodem:
      return "Ymodem";
    case kProtocolYmodemG:
      return "YmodemG";
    case kProtocolZmodem:
      return "Zmodem";
    case kProtocolLocal:
      return "Local";
    default:
      return "";
  }
}

std::string ProtocolSelectedLogLine(char letter) {
  return std::string(ProtocolName(letter)) + " protocol selected";
}

// Code 0 is a real choice, so "ask" needs the empty optional: 3 and -1 both give it.
std::optional<char> ProtocolForSavedCode(std::int32_t code) {
  switch (code) {
    case 0:
      return kProtocolZmodem;
    case 1:
      return kProtocolXmodem;
    case 2:
      return kProtocolYmodem;
    default:
      return std::nullopt;
  }
}

}  // namespace plim
