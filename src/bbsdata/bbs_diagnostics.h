// Where the BBS-data code sends its diagnostic lines: the door log (LogSink: LogLine, and
// DebugLine for "{debug}" lines, which the sink writes only in debug mode), the debug flag
// for lines the door logs only in debug mode, and the debug file (debug.txt) writer.
#pragma once

#include <functional>
#include <string>

#include "common/log_sink.h"

namespace plim {

struct BbsDiagnostics {
  LogSink& log;
  bool debug = false;
  // One line for the debug file; called only in debug mode. May be empty.
  std::function<void(const std::string&)> debug_file;

  void DebugFile(const std::string& line) const {
    if (debug && debug_file) debug_file(line);
  }
  void LogIfDebug(const std::string& line) const {
    if (debug) log.LogLine(line);
  }
};

}  // namespace plim
