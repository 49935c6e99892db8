// DoorLog: the door log (one time-stamped line per event, tagged with the program's name
// and the node, since the nodes share one log) and ERROR.LOG (a header when the file is
// new, then one block per error). A log that cannot be written is skipped; the door goes
// on. While the start-up runs the door-log lines are also written on the local console.
//
// It also keeps the program's three identity lines (the banner's; the first four letters
// of the name tag the log lines). It holds references to the session's DoorUser (the
// node), the console, the clock and the file system the logs are written through; it owns
// none of them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/log_sink.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "terminal/door_user.h"

namespace plim {

// What the session plugs into the log. Unset hooks do nothing (macros: the text unchanged).
struct LogHooks {
  // The macro expansion of door-log lines ({USER}, {MINS} ...).
  std::function<std::string(const std::string&)> expand_macros;
  // A problem the sysop must see outside the door's screens (standard error, when the
  // caller is not on it): start-up failures and fatal errors.
  std::function<void(const std::string&)> tell_sysop;
};

class DoorLog : public LogSink {
 public:
  DoorLog(const DoorUser& user, Console& console, Clock& clock, FileSystem& fs);
  DoorLog(const DoorLog&) = delete;
  DoorLog& operator=(const DoorLog&) = delete;

  LogHooks& log_hooks() { return hooks_; }

  // The banner's three identity lines; the first four letters of the name tag log lines.
  void SetProgramIdentity(std::string name, std::string description, std::string notice);
  const std::string& program_name() const { return program_name_; }
  const std::string& program_description() const { return program_description_; }
  const std::string& program_notice() const { return program_notice_; }
  // Where the logs go: log_path is a door path with a trailing "\" (or "/"), resolved with
  // `paths`; log_file is the door log's name (default "Plim.log").
  void SetLogLocation(const PathMap& paths, std::string log_path, std::string log_file);
  // The host paths of the door log and of ERROR.LOG.
  std::string DoorLogPath() const { return HostLogPath(log_file_); }
  std::string ErrorLogPath() const { return HostLogPath("ERROR.LOG"); }
  void set_debug(bool on) { debug_ = on; }
  // Whether door-log lines are also written on the local console (at the cursor). On at
  // start-up; off once the caller's screens are drawn, which they would run into.
  void set_log_on_console(bool on) { log_on_console_ = on; }

  // One door-log line (also echoed on the local console); macros expanded by the hook.
  void LogLine(const std::string& message) override;
  // A "{debug}" door-log line, only in debug mode.
  void DebugLine(const std::string& message) override;
  // A problem for the sysop: one door-log line, also given to the tell_sysop hook.
  void ReportProblem(const std::string& line);
  // One ERROR.LOG block: the time, date and node, the message and, when fatal, the
  // errorlevel it ends with. Only writes: what a fatal error does besides is DoorIo's.
  void WriteErrorLog(std::string_view message, int level, bool fatal);

  std::string DateText() const;  // MM/DD/YY
  std::string TimeText() const;  // e.g. " 9:05am"

 private:
  std::string HostLogPath(std::string_view name) const;
  // "[<node>] ": every door-log line says its node (the nodes share one log).
  std::string NodeTag() const;

  const DoorUser& user_;
  Console& console_;
  Clock& clock_;
  FileSystem& fs_;
  LogHooks hooks_;
  std::string program_name_ = "Plim";
  std::string program_description_;
  std::string program_notice_;
  PathMap paths_;
  std::string log_path_;
  std::string log_file_ = "Plim.log";
  bool debug_ = false;
  bool log_on_console_ = true;
};

}  // namespace plim
