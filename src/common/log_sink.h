// LogSink: where lower layers send door-log lines without knowing the log's format or file.
// The terminal layer's door log implements it; tests use a recording sink.
#pragma once

#include <string>
#include <vector>

namespace plim {

class LogSink {
 public:
  virtual ~LogSink() = default;
  // One door-log line (the text after the date, time and PLIM tag; may carry macros).
  virtual void LogLine(const std::string& message) = 0;
  // A "{debug}" line; written only in debug mode.
  virtual void DebugLine(const std::string& message) = 0;
};

// Keeps every line; for tests and for tools that print what the door would log.
class RecordingLogSink : public LogSink {
 public:
  void LogLine(const std::string& message) override { lines.push_back(message); }
  void DebugLine(const std::string& message) override { debug_lines.push_back(message); }
  std::vector<std::string> lines;
  std::vector<std::string> debug_lines;
};

}  // namespace plim
