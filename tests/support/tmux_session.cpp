/*
 * Runs a program inside a detached tmux session and works it through tmux commands given to the
 * shell. Each command names the same socket and the session main, which keeps it apart from tmux
 * servers on other sockets. The waiting methods poll, capturing the screen or asking whether the
 * session still exists. ParseAttributedScreen needs no session: it turns a capture with escape
 * sequences into rows of text with reverse-video flags.
 */
#include "support/tmux_session.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace plim::test {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(50);

// Applies the parameters of one SGR sequence to the reverse-video state.
void ApplySgr(const std::string& params, bool& reverse) {
  std::vector<int> values;
  int v = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';' || c == ':') {
      values.push_back(any ? v : 0);
      v = 0;
      any = false;
    }
  }
  // An empty parameter counts as 0, so a bare ESC[m resets the state and "1;;7" becomes 1, 0, 7.
  values.push_back(any ? v : 0);
  // Extended colours (38, 48, 58) carry arguments that must not be read as attributes: in "38;5;7"
  // the 5 skips two values, so the 7 does not switch reverse on. Other forms, such as 38;2;r;g;b,
  // skip four.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int p = values[i];
    if (p == 0)
      reverse = false;
    else if (p == 7)
      reverse = true;
    else if (p == 27)
      reverse = false;
    else if ((p == 38 || p == 48 || p == 58) && i + 1 < values.size())
      i += values[i + 1] == 5 ? 2 : 4;
  }
}

}  // namespace

std::vector<ScreenRow> ParseAttributedScreen(const std::string& captured) {
  std::vector<ScreenRow> rows(1);
  // Kept outside the loop so that reverse video carries on over a line end until a sequence
  // changes it.
  bool reverse = false;
  for (std::size_t i = 0; i < captured.size(); ++i) {
    const char c = captured[i];
    // A sequence runs to its first byte from '@' to '~'. Only those ending in 'm' change the
    // state; others are dropped, and an unfinished one swallows the rest of the capture.
    if (c == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < captured.size() && !((captured[j] >= '@' && captured[j] <= '~'))) ++j;
      if (j < captured.size() && captured[j] == 'm') ApplySgr(captured.substr(i + 2, j - i - 2), reverse);
      i = j;
      continue;
    }
    if (c == '\n') {
      rows.emplace_back();
      continue;
    }
    // The flags are kept per byte: a three-byte UTF-8 character adds three equal flags, so text
    // and reverse share their indexes.
    rows.back().text += c;
    rows.back().reverse.push_back(reverse);
  }
  // The newline after the last line opens an empty row, which is removed; a single row stays even
  // when it is empty.
  if (rows.size() > 1 && rows.back().text.empty()) rows.pop_back();
  return rows;
}

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  // A quote cannot be escaped inside single quotes, so it closes them, adds \' and opens them
  // again: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TmuxSession::TmuxSession(std::string socket_path, const std::string& shell_command, int columns, int rows)
    : socket_(std::move(socket_path)) {
  // Quoting makes the whole command one argument for tmux, whatever blanks or quotes it holds.
  started_ = Run("new-session -d -s main -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                 " " + ShellQuote(shell_command)) == 0;
}

TmuxSession::~TmuxSession() {
  Run("kill-server");
}

int TmuxSession::Run(const std::string& arguments) const {
  // The empty configuration file keeps a user's own tmux settings from changing keys or screen.
  const std::string command =
      "tmux -f /dev/null -S " + ShellQuote(socket_) + " " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str());
}

std::string TmuxSession::Output(const std::string& arguments) const {
  std::string out;
  const std::string command =
      "tmux -f /dev/null -S " + ShellQuote(socket_) + " " + arguments + " 2>/dev/null";
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

bool TmuxSession::Running() const {
  return Run("has-session -t main") == 0;
}

std::string TmuxSession::Screen() const {
  return Output("capture-pane -p -t main");
}

std::vector<ScreenRow> TmuxSession::AttributedScreen() const {
  return ParseAttributedScreen(Output("capture-pane -p -e -t main"));
}

int TmuxSession::CursorRow() const {
  const std::string out = Output("display-message -p -t main '#{cursor_y}'");
  // atoi would turn missing output into 0, which is a real row, so that case is told apart as -1.
  if (out.empty() || out[0] < '0' || out[0] > '9') return -1;
  return std::atoi(out.c_str());
}

bool TmuxSession::WaitFor(const std::string& text, std::chrono::milliseconds timeout) const {
  return WaitUntil([&text](const std::string& screen) { return screen.find(text) != std::string::npos; },
                   timeout);
}

bool TmuxSession::WaitUntil(const std::function<bool(const std::string&)>& ready,
                            std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The screen is tested before the clock, so even a timeout of 0 gets one look.
    if (ready(Screen())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

bool TmuxSession::WaitForEnd(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A session that never started also counts as ended, so this returns true at once for it.
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

void TmuxSession::Type(const std::string& text) const {
  // With -l the text is typed literally: "Enter" arrives as five letters, not as the key.
  if (!text.empty()) Run("send-keys -t main -l " + ShellQuote(text));
}

void TmuxSession::Key(const std::string& keys) const {
  // Left unquoted so that the shell splits "Up Up Enter" into three keys; a key that is special to
  // the shell must come already quoted.
  Run("send-keys -t main " + keys);
}

}  // namespace plim::test
