// The transfer protocols the door offers, each named by one letter: X Xmodem, 1 Xmodem-1k,
// Y Ymodem, G YmodemG, Z Zmodem, and L for a local session, where files are copied instead
// of sent. The letter decides the driver switch, the name shown and logged, and how many
// files one transfer may carry (1 for the Xmodem kinds, 15 for the others).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plim {

inline constexpr char kProtocolXmodem = 'X';
inline constexpr char kProtocolXmodem1k = '1';
inline constexpr char kProtocolYmodem = 'Y';
inline constexpr char kProtocolYmodemG = 'G';
inline constexpr char kProtocolZmodem = 'Z';
inline constexpr char kProtocolLocal = 'L';

// At most this many files go into one batch (Ymodem, YmodemG, Zmodem, local copies).
inline constexpr int kMaxBatchFiles = 15;

// True for the letters above (upper case only).
bool IsProtocolLetter(char letter);
// True for X and 1: one file per transfer, sent without a batch list.
bool IsSingleFileProtocol(char letter);
// The driver switch: "/X " "/K " "/Y " "/G " "/Z "; empty for Local and unknown letters.
std::string_view ProtocolDriverSwitch(char letter);
// "Zmodem", "YmodemG", "Ymodem", "Xmodem-1k", "Xmodem", "Local"; empty for unknown letters.
std::string_view ProtocolName(char letter);
// The log line of a protocol choice: "Zmodem protocol selected", "Local protocol selected".
std::string ProtocolSelectedLogLine(char letter);
// The caller's saved protocol code (plimuser.dat): 0 Zmodem, 1 Xmodem, 2 Ymodem; any other
// value has no letter and means "ask with the protocol menu".
std::optional<char> ProtocolForSavedCode(std::int32_t code);

}  // namespace plim
