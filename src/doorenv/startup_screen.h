// StartupScreen: the few local-screen operations the door's start-up needs before the
// caller's line is open (the usage screen and the fatal start-up screens). The terminal
// layer's local console implements it; tests record the calls. Colours are the PC's 16
// colour numbers (0 black, 1 blue, 4 red, 7 light grey, 9 light blue, 11 light cyan,
// 12 light red, 15 white).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plim {

namespace color {
inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kBlue = 1;
inline constexpr std::uint8_t kCyan = 3;
inline constexpr std::uint8_t kRed = 4;
inline constexpr std::uint8_t kLightGrey = 7;
inline constexpr std::uint8_t kDarkGrey = 8;
inline constexpr std::uint8_t kLightBlue = 9;
inline constexpr std::uint8_t kLightCyan = 11;
inline constexpr std::uint8_t kLightRed = 12;
inline constexpr std::uint8_t kWhite = 15;
}  // namespace color

class StartupScreen {
 public:
  virtual ~StartupScreen() = default;
  virtual void ClearScreen() = 0;
  virtual void SetColor(std::uint8_t fg, std::uint8_t bg) = 0;
  // Text at the cursor, no line end.
  virtual void OutText(std::string_view text) = 0;
  // Text and a line end.
  virtual void OutLine(std::string_view text) = 0;
  // 1-based column and row.
  virtual void GotoXY(int column, int row) = 0;
  // Five bells.
  virtual void Beep5() = 0;
  // Waits for a key on the local keyboard.
  virtual void PressAnyKey() = 0;
};

}  // namespace plim
