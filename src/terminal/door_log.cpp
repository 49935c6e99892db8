/*
 * Formats and appends the two logs, the door log one line at a time and the error log in blocks.
 * Door-log entries go through LogLine, which ReportProblem and DebugLine build on; WriteErrorLog
 * stands apart and never calls it. SetProgramIdentity and SetLogLocation should come before the
 * first entry, because the program name, path and file name are read at each write.
 */
#include "terminal/door_log.h"

#include "common/date_time.h"
#include "common/strings.h"
#include "platform/file.h"

namespace plim {

DoorLog::DoorLog(const DoorUser& user, Console& console, Clock& clock, FileSystem& fs)
    : user_(user), console_(console), clock_(clock), fs_(fs) {}

void DoorLog::SetProgramIdentity(std::string name, std::string description, std::string notice) {
  program_name_ = std::move(name);
  program_description_ = std::move(description);
  program_notice_ = std::move(notice);
}

void DoorLog::SetLogLocation(const PathMap& paths, std::string log_path, std::string log_file) {
  paths_ = paths;
  log_path_ = std::move(log_path);
  log_file_ = std::move(log_file);
}

// With no host directory the bare name is used, which places the log in the current directory.
std::string DoorLog::HostLogPath(std::string_view name) const {
  std::string dir = paths_.ToHost(log_path_);
  return dir.empty() ? std::string(name) : JoinPath(dir, name);
}

// Day, minute and second are padded but the hour is not, so 9:07:03 stays that way. The program
// name is cut to four capitals.
void DoorLog::LogLine(const std::string& message) {
  const WallTime t = clock_.Now();
  std::string line = " " + ZeroPad(t.day, 2) + " " + MonthAbbrev(t.month) + " " + IntToStr(t.hour) + ":" +
                     ZeroPad(t.minute, 2) + ":" + ZeroPad(t.second, 2) + " " +
                     UpperCase(program_name_.substr(0, 4)) + " " + NodeTag() + message;
  // Macros are expanded over the finished line, so any in the message text are replaced as well,
  // in the file and on the console.
  if (hooks_.expand_macros) line = hooks_.expand_macros(line);
  // A failed write is deliberately ignored: logging must not stop the session.
  [[maybe_unused]] Status s = fs_.AppendToFile(HostLogPath(log_file_), line + "\r\n", true);
  // The sysop sees it too while the start-up runs; nothing goes to the caller.
  if (!log_on_console_) return;
  console_.PutText(line + "\r\n");
  console_.Flush();
}

std::string DoorLog::NodeTag() const {
  return "[" + IntToStr(user_.node) + "] ";
}

// Logged first, so the line is on file whatever the hook does.
void DoorLog::ReportProblem(const std::string& line) {
  LogLine(line);
  if (hooks_.tell_sysop) hooks_.tell_sysop(line);
}

void DoorLog::DebugLine(const std::string& message) {
  if (debug_) LogLine("{debug}" + message);
}

// The heading is written only when the file does not exist yet. Everything is gathered in one
// string and appended at once, which keeps the block's lines together.
void DoorLog::WriteErrorLog(std::string_view message, int level, bool fatal) {
  const std::string path = ErrorLogPath();
  std::string text;
  if (!fs_.IsRegularFile(path)) {
    text += std::string(79, '\xC4') + "\r\n";
    text += " Error Log Created By: " + program_name_ + "\r\n";
    text += std::string(9, '\xC4') + "\xC2" + std::string(69, '\xC4') + "\r\n";
  }
  // Space, seven characters of time and space make nine, so the bar falls under the tee of the
  // heading's rule, which follows nine dashes.
  const std::string stamp = " " + TimeText() + " \xB3 ";
  text += stamp + "Error Date: " + DateText() + "\r\n";
  text += stamp + "Error Node: " + IntToStr(user_.node) + "\r\n";
  text += stamp + std::string(message) + "\r\n";
  if (fatal) text += stamp + "Exiting At ErrorLevel " + IntToStr(level) + "\r\n";
  [[maybe_unused]] Status s = fs_.AppendToFile(path, text, true);
}

std::string DoorLog::DateText() const {
  const WallTime t = clock_.Now();
  return ZeroPad(t.month, 2) + "/" + ZeroPad(t.day, 2) + "/" + ZeroPad(t.year % 100, 2);
}

// Twelve-hour clock of fixed width: hour 0 gives 12 am, 12 gives 12 pm, and 13 gives 1 pm with a
// leading space. WriteErrorLog's columns rely on that width.
std::string DoorLog::TimeText() const {
  const WallTime t = clock_.Now();
  const char* suffix = t.hour < 12 ? "am" : "pm";
  int hour = t.hour;
  if (hour == 0) hour = 12;
  if (hour > 12) hour -= 12;
  return PadLeft(IntToStr(hour), ' ', 2) + ":" + ZeroPad(t.minute, 2) + suffix;
}

}  // namespace plim
