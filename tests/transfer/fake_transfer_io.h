// FakeTransferIo: a TransferIo for tests that keeps a transcript of every call, answers
// GetKey and PromptNormal from scripts, and can run a hook when the connection is closed.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "transfer/transfer_io.h"

namespace plim::test {

// Each override except ConnectionForChild turns its call into one line of text in calls, so a test
// can compare order and arguments by plain string equality. The scripts in keys and answers are
// used up from the front. comm_open follows CloseComm and OpenComm, which lets a hook that runs
// during the driver's run see whether the line has been released.
class FakeTransferIo : public TransferIo {
 public:
  void OutText(std::string_view s) override { Add("OutText(" + std::string(s) + ")"); }
  void OutLine(std::string_view s) override { Add("OutLine(" + std::string(s) + ")"); }
  void SetColor(int fg, int bg) override {
    Add("SetColor(" + std::to_string(fg) + "," + std::to_string(bg) + ")");
  }
  void ColorText(int fg, int bg, std::string_view s) override {
    Add("ColorText(" + std::to_string(fg) + "," + std::to_string(bg) + "," + std::string(s) + ")");
  }
  void WriteCaseColoured(std::string_view s, bool newline) override {
    // The newline flag shows only as a suffix: "WriteCaseColoured(x,nl)" with it,
    // "WriteCaseColoured(x)" without.
    Add("WriteCaseColoured(" + std::string(s) + (newline ? ",nl)" : ")"));
  }
  void HorizontalRule(int fg, int bg, int n) override {
    Add("HorizontalRule(" + std::to_string(fg) + "," + std::to_string(bg) + "," + std::to_string(n) + ")");
  }
  void MenuItem(char key, std::string_view text) override {
    // The literal is made a std::string first; adding a char to a bare literal would move the
    // pointer instead of appending.
    Add(std::string("MenuItem(") + key + "," + std::string(text) + ")");
  }
  void YourSelection() override { Add("YourSelection"); }
  void GotoXY(int x, int y) override { Add("GotoXY(" + std::to_string(x) + "," + std::to_string(y) + ")"); }
  void ClearScreen() override { Add("ClearScreen"); }
  char GetKey() override {
    Add("GetKey");
    // A script that has run out answers Enter, since front() on an empty deque is undefined.
    if (keys.empty()) return '\r';
    char k = keys.front();
    keys.pop_front();
    return k;
  }
  std::string PromptNormal(int max_length, std::string_view initial) override {
    Add("PromptNormal(" + std::to_string(max_length) + "," + std::string(initial) + ")");
    ++prompts_asked;
    // Without a scripted answer the offered text is accepted unchanged. A scripted empty string is
    // different: it is returned as an empty answer.
    if (answers.empty()) return std::string(initial);
    std::string a = answers.front();
    answers.pop_front();
    return a;
  }
  void PressAnyKey() override { Add("PressAnyKey"); }
  ChildConnection ConnectionForChild() override { return connection; }
  void CloseComm() override {
    Add("CloseComm");
    comm_open = false;
  }
  void OpenComm() override {
    Add("OpenComm");
    comm_open = true;
  }
  void DrawStatusLine() override { Add("DrawStatusLine"); }
  void ChargeExternalTime() override { Add("ChargeExternalTime"); }

  // The calls made since the last Take(), and forgets them.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    // The swap hands the lines over without copying them and leaves calls empty.
    out.swap(calls);
    return out;
  }
  bool Saw(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }

  std::vector<std::string> calls;
  std::deque<char> keys;
  std::deque<std::string> answers;
  int prompts_asked = 0;
  bool comm_open = true;
  ChildConnection connection;

 private:
  void Add(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace plim::test
