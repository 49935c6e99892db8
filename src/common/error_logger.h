// ErrorLogger: where lower layers send ERROR.LOG entries without knowing the log's format,
// its file or what a fatal entry does on the screens. The terminal layer's door I/O
// implements it (a fatal entry ends the process with its level); tests record the entries.
#pragma once

#include <string>

namespace plim {

class ErrorLogger {
 public:
  virtual ~ErrorLogger() = default;
  // One ERROR.LOG entry; `errorlevel` becomes the door's exit code, and a fatal entry
  // ends the process with it.
  virtual void ErrorLog(const std::string& message, int errorlevel, bool fatal) = 0;
  // One line for the sysop (the door log, standard error) on a failure that is not a
  // fatal entry, which reports itself; ignored unless overridden.
  virtual void Report(const std::string& line) { (void)line; }
};

}  // namespace plim
