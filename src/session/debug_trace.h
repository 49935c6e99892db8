// DebugTrace: the debug trace file "debug.txt" in the start directory, one line per event.
// It is created (truncated) at session load when the Debug setting is on and closed after
// the main menu; while it is closed, lines are dropped. Each line is appended and flushed
// at once, so the trace is complete even when the process ends early.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace plim {

inline constexpr const char* kDebugTraceFileName = "debug.txt";

class DebugTrace {
 public:
  // Creates or truncates the file at `path` (a host path) of `fs` and opens the trace;
  // false when it cannot be written (the trace then stays closed). `fs` must outlive it.
  bool Open(FileSystem& fs, const std::string& path);
  void Close() { open_ = false; }
  bool is_open() const { return open_; }
  const std::string& path() const { return path_; }
  // Appends `line` and a line end when the trace is open.
  void Line(const std::string& line);

 private:
  FileSystem* fs_ = nullptr;
  std::string path_;
  bool open_ = false;
};

}  // namespace plim
