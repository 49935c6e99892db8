// SessionProgramRunner: runs an external program for the caller's session, as the door's
// RunProgram does. The caller's line is released before the program starts (CloseComm)
// and handed to it as its standard input and output, taken back after it ends (OpenComm),
// the status line is redrawn and the time the program took is charged at once.
#pragma once

#include "platform/process.h"
#include "terminal/door_io.h"

namespace plim {

class SessionProgramRunner : public ProcessRunner {
 public:
  SessionProgramRunner(DoorIo& io, ProcessRunner& runner) : io_(io), runner_(runner) {}

  // Descriptors given in `options` win over the line's.
  ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                    const RunOptions& options) override;

 private:
  DoorIo& io_;
  ProcessRunner& runner_;
};

}  // namespace plim
