// Keyboard: the sysop's local keyboard, in place of the BIOS keyboard. Keys come as the PC
// gives them: a plain character as itself; an extended key as 0 followed, on the next read,
// by its scan code (F1..F10 0x3B..0x44, Alt+F1..F10 0x68..0x71, Up 0x48, Down 0x50,
// Left 0x4B, Right 0x4D, Home 0x47, End 0x4F, Insert 0x52, Delete 0x53).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace plim {

namespace scan {
inline constexpr std::uint8_t kF1 = 0x3B;
inline constexpr std::uint8_t kF10 = 0x44;
inline constexpr std::uint8_t kAltF1 = 0x68;
inline constexpr std::uint8_t kAltF10 = 0x71;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDelete = 0x53;
}  // namespace scan

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // A key (or the scan code half of one) is waiting. Never blocks.
  virtual bool KeyPressed() = 0;
  // The next byte; 0 when none is waiting.
  virtual std::uint8_t ReadKey() = 0;
};

// A keyboard with no keys.
class NullKeyboard : public Keyboard {
 public:
  bool KeyPressed() override { return false; }
  std::uint8_t ReadKey() override { return 0; }
};

// Keys queued by a program (tests, scripted sessions).
class QueuedKeyboard : public Keyboard {
 public:
  void Type(std::string_view s) { keys_.insert(keys_.end(), s.begin(), s.end()); }
  void TypeExtended(std::uint8_t scan_code) {
    keys_.push_back(0);
    keys_.push_back(static_cast<char>(scan_code));
  }
  bool KeyPressed() override { return !keys_.empty(); }
  std::uint8_t ReadKey() override {
    if (keys_.empty()) return 0;
    std::uint8_t k = static_cast<std::uint8_t>(keys_.front());
    keys_.pop_front();
    return k;
  }

 private:
  std::deque<char> keys_;
};

// The terminal on `fd` in raw mode (restored on destruction), its escape sequences turned
// into PC key codes. Null when fd is not a terminal.
std::unique_ptr<Keyboard> MakeTerminalKeyboard(int fd);
// The same for a terminal device opened by name (the sysop's terminal in a remote session);
// null when it is not a terminal or cannot be opened.
std::unique_ptr<Keyboard> MakeTerminalKeyboardForPath(const std::string& path);

// The escape-sequence decoder of the terminal keyboard, usable on its own: feed bytes, take
// PC key bytes. A lone ESC is given as ESC once `Flush` is called (after a quiet moment).
class KeySequenceDecoder {
 public:
  void Feed(std::uint8_t byte, std::string& out);
  // Ends a pending sequence: an unfinished one is given as its bytes.
  void Flush(std::string& out);
  bool pending() const { return !pending_.empty(); }

 private:
  std::string pending_;
};

}  // namespace plim
