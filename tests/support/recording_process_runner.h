// RecordingProcessRunner: a ProcessRunner for tests that runs nothing. It keeps every
// command (program, arguments, options), answers with scripted results (exit code 0 when
// the script is used up), and can run a hook in place of the program, for instance to make
// the files a real archiver would have made or to look at the list file before it goes.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace plim::test {

struct RecordedCommand {
  std::string program;
  std::vector<std::string> args;
  RunOptions options;
  // program and arguments joined by single blanks
  std::string Line() const;
};

class RecordingProcessRunner : public ProcessRunner {
 public:
  ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                    const RunOptions& options) override;

  // Results handed out in order.
  void PushResult(ProcessResult r) { results_.push_back(r); }
  void PushExitCode(int code) { PushResult({ProcessResult::Kind::kExited, code}); }

  std::vector<RecordedCommand> commands;
  std::function<void(const RecordedCommand&)> on_run;

 private:
  std::deque<ProcessResult> results_;
};

}  // namespace plim::test
