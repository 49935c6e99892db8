// The local console's renderer: draws the console buffer on a terminal (or a file or device
// named in plim.ini), CP437 turned into UTF-8 and attributes into ANSI colours. Only the
// cells that changed since the last Present are redrawn; the cursor is then put where the
// console's cursor is. Each Present is one write.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"

namespace plim {

// The UTF-8 form of one CP437 byte (the PC's glyphs for 0x00-0x1F and 0x7F too).
std::string Cp437ToUtf8(std::uint8_t ch);

class TerminalConsoleView : public ConsoleView {
 public:
  // Draws on `fd`; owns it when `owns_fd`.
  TerminalConsoleView(int fd, bool owns_fd);
  ~TerminalConsoleView() override;
  TerminalConsoleView(const TerminalConsoleView&) = delete;
  TerminalConsoleView& operator=(const TerminalConsoleView&) = delete;

  void Present(const Console& console) override;
  void Bell() override;
  // The bytes a Present would write now (and remembers them as drawn); for tests.
  std::string Render(const Console& console);
  // The terminal's size (columns, rows) as it reports it; nullopt for a file or a device
  // that is no terminal.
  std::optional<std::pair<int, int>> TerminalSize() const;

 private:
  int fd_;
  bool owns_fd_;
  bool drawn_once_ = false;
  std::vector<ConsoleCell> shown_;  // what the terminal shows, columns x rows of the console
  int shown_columns_ = 0, shown_rows_ = 0;
};

// A view for the named device or file ("none" or empty: no view, nullptr). Fails quietly
// to nullptr when it cannot be opened.
std::unique_ptr<TerminalConsoleView> MakeConsoleViewForPath(const std::string& path);
// A view on the door's own standard output when that is a terminal (a local session);
// nullptr otherwise.
std::unique_ptr<TerminalConsoleView> MakeConsoleViewOnStdout();

}  // namespace plim
