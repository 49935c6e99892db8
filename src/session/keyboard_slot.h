// KeyboardSlot: the sysop's keyboard as the door I/O object sees it. The door I/O object is
// built before start-up knows whether the session is local (the terminal the door runs in
// is the sysop's keyboard) or remote (the LocalConsole device, or no keyboard), and the
// sysop's shell needs the terminal out of raw mode while it runs; the slot forwards to the
// keyboard of the moment (none until one is set).
#pragma once

#include <memory>

#include "platform/keyboard.h"

namespace plim {

class KeyboardSlot : public Keyboard {
 public:
  // Replaces the keyboard (null: no keys); the slot owns it.
  void Set(std::unique_ptr<Keyboard> keyboard) { current_ = std::move(keyboard); }
  bool has_keyboard() const { return current_ != nullptr; }

  bool KeyPressed() override { return current_ && current_->KeyPressed(); }
  std::uint8_t ReadKey() override { return current_ ? current_->ReadKey() : 0; }

 private:
  std::unique_ptr<Keyboard> current_;
};

}  // namespace plim
