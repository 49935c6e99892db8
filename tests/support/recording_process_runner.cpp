/*
 * Stores the command, then calls the hook, then takes the next scripted result, so a hook can
 * still push the result for its own call.
 */
#include "support/recording_process_runner.h"

namespace plim::test {

std::string RecordedCommand::Line() const {
  std::string out = program;
  // Nothing is quoted: an argument containing a blank looks like two.
  for (const std::string& a : args) out += " " + a;
  return out;
}

ProcessResult RecordingProcessRunner::Run(const std::string& program, const std::vector<std::string>& args,
                                          const RunOptions& options) {
  commands.push_back({program, args, options});
  if (on_run) on_run(commands.back());
  if (results_.empty()) return {ProcessResult::Kind::kExited, 0};
  ProcessResult r = results_.front();
  results_.pop_front();
  return r;
}

}  // namespace plim::test
