// The ErrorLogger over the door's I/O object, for the lower layers' loaders: ERROR.LOG
// entries go through DoorIo::ErrorLog (a fatal one ends the door there).
#pragma once

#include "common/error_logger.h"
#include "terminal/door_io.h"

namespace plim {

class DoorIoErrorLogger : public ErrorLogger {
 public:
  explicit DoorIoErrorLogger(DoorIo& io) : io_(io) {}
  void ErrorLog(const std::string& message, int errorlevel, bool fatal) override {
    io_.ErrorLog(message, errorlevel, fatal);
  }
  void Report(const std::string& line) override { io_.ReportProblem(line); }

 private:
  DoorIo& io_;
};

}  // namespace plim
