// TmuxSession: one program in a terminal of its own, for tests that drive a full-screen
// program (the door in a local session, an offline reader) as a person at the keyboard
// would. Each session runs its own tmux server on a socket the test names (so tests never
// meet each other's servers or the user's), with no tmux configuration, in one window of
// the given size. The test types keys and reads the screen back, as text or with the
// reverse-video attribute of each character.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace plim::test {

// One row of the screen: its characters and, per character, whether it is in reverse video
// (how a curses program in monochrome marks the highlighted line or a set flag).
struct ScreenRow {
  std::string text;
  std::vector<bool> reverse;
};

// Parses `tmux capture-pane -e` output (text with SGR sequences) into rows.
std::vector<ScreenRow> ParseAttributedScreen(const std::string& captured);

class TmuxSession {
 public:
  // Starts `shell_command` (run by /bin/sh) on a new tmux server at `socket_path` in a
  // window of `columns` x `rows`. started() tells whether the server came up.
  TmuxSession(std::string socket_path, const std::string& shell_command, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  // True while the program runs (the session ends with it).
  bool Running() const;

  // The screen as text, one line per row.
  std::string Screen() const;
  // The screen with each character's reverse-video attribute.
  std::vector<ScreenRow> AttributedScreen() const;
  // The cursor's row (0-based), -1 when it cannot be read.
  int CursorRow() const;

  // Waits until `text` is on the screen, or `ready` holds for it; false at the deadline.
  // The program draws asynchronously to the test, so every step waits for what it expects.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  bool WaitUntil(const std::function<bool(const std::string& screen)>& ready,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  // Waits until the program has ended.
  bool WaitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

  // Types `text` literally.
  void Type(const std::string& text) const;
  // Presses the keys tmux names in `keys`, separated by blanks ("Enter", "Home Down Down",
  // "Escape", "C-x"), in that order.
  void Key(const std::string& keys) const;
  void Enter() const { Key("Enter"); }

 private:
  int Run(const std::string& arguments) const;
  std::string Output(const std::string& arguments) const;

  std::string socket_;
  bool started_ = false;
};

// `s` quoted for /bin/sh.
std::string ShellQuote(const std::string& s);

}  // namespace plim::test
