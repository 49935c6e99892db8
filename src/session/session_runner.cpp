/*
 * Lends the caller's line to a child program and puts the session back in order afterwards.
 */
#include "session/session_runner.h"

namespace plim {

ProcessResult SessionProgramRunner::Run(const std::string& program, const std::vector<std::string>& args,
                                        const RunOptions& options) {
  // Works on a copy, since only descriptors left negative may be filled in.
  RunOptions child = options;
  io_.CloseComm();
  ChildStreams line = io_.ChildConnection();
  if (child.stdin_fd < 0) child.stdin_fd = line.in_fd;
  if (child.stdout_fd < 0) child.stdout_fd = line.out_fd;
  ProcessResult result = runner_.Run(program, args, child);
  (void)io_.OpenComm();
  io_.DrawStatusLine();
  io_.ChargeExternalTime();
  return result;
}

}  // namespace plim
