// A StartupScreen that records every call as text, for asserting whole screens.
#pragma once

#include <string>
#include <vector>

#include "doorenv/startup_screen.h"

namespace plim::test {

// Turns each screen call into one entry of ops, in call order, so a test can compare colours,
// cursor moves and text as a list of strings. OutLine also puts its bare text in lines, for tests
// that care only about the wording.
class RecordingScreen : public StartupScreen {
 public:
  void ClearScreen() override { ops.push_back("clear"); }
  void SetColor(std::uint8_t fg, std::uint8_t bg) override {
    // to_string prints the 8-bit colours as numbers; appended directly they would become
    // characters.
    ops.push_back("color " + std::to_string(fg) + "," + std::to_string(bg));
  }
  void OutText(std::string_view text) override { ops.push_back("text " + std::string(text)); }
  void OutLine(std::string_view text) override {
    ops.push_back("line " + std::string(text));
    lines.emplace_back(text);
  }
  void GotoXY(int column, int row) override {
    ops.push_back("goto " + std::to_string(column) + "," + std::to_string(row));
  }
  void Beep5() override { ops.push_back("beep5"); }
  void PressAnyKey() override { ops.push_back("key"); }

  std::vector<std::string> ops;
  std::vector<std::string> lines;
};

}  // namespace plim::test
