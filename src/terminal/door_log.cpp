// The door log (one time-stamped line per event) and ERROR.LOG (a header on creation, then
// one block per error). A log that cannot be written is skipped; the door goes on.
#include "common/date_time.h"
#include "common/strings.h"
#include "platform/file.h"
#include "platform/process_end.h"
#include "terminal/door_io.h"

namespace plim {

std::string DoorIo::HostLogPath(std::string_view name) const {
  std::string dir = paths_.ToHost(log_path_);
  return dir.empty() ? std::string(name) : JoinPath(dir, name);
}

void DoorIo::LogLine(const std::string& message) {
  const WallTime t = clock_.Now();
  std::string line = " " + ZeroPad(t.day, 2) + " " + MonthAbbrev(t.month) + " " + IntToStr(t.hour) +
                     ":" + ZeroPad(t.minute, 2) + ":" + ZeroPad(t.second, 2) + " " +
                     UpperCase(program_name_.substr(0, 4)) + " " + NodeTag() + message;
  if (hooks_.expand_macros) line = hooks_.expand_macros(line);
  [[maybe_unused]] Status s = AppendToFile(HostLogPath(log_file_), line + "\r\n", true);
  // The sysop sees it too while the start-up runs; nothing goes to the caller.
  if (!log_on_console_) return;
  console_.PutText(line + "\r\n");
  console_.Flush();
}

std::string DoorIo::NodeTag() const { return "[" + IntToStr(user_.node) + "] "; }

void DoorIo::ReportProblem(const std::string& line) {
  LogLine(line);
  if (hooks_.tell_sysop) hooks_.tell_sysop(line);
}

void DoorIo::DebugLine(const std::string& message) {
  if (debug_) LogLine("{debug}" + message);
}

void DoorIo::ErrorLog(std::string_view message, int level, bool fatal, std::string_view report) {
  const std::string path = ErrorLogPath();
  std::string text;
  if (!IsRegularFile(ResolveCase(path))) {
    text += std::string(79, '\xC4') + "\r\n";
    text += " Error Log Created By: " + program_name_ + "\r\n";
    text += std::string(9, '\xC4') + "\xC2" + std::string(69, '\xC4') + "\r\n";
  }
  const std::string stamp = " " + TimeText() + " \xB3 ";
  text += stamp + "Error Date: " + DateText() + "\r\n";
  text += stamp + "Error Node: " + IntToStr(user_.node) + "\r\n";
  text += stamp + std::string(message) + "\r\n";
  if (fatal) text += stamp + "Exiting At ErrorLevel " + IntToStr(level) + "\r\n";
  [[maybe_unused]] Status s = AppendToFile(path, text, true);
  exit_code_ = level;
  if (!fatal) return;
  ReportProblem(std::string(report.empty() ? message : report));
  console_.set_attr(0x07);
  console_.ClearWindow();
  console_.set_attr(0x0C);
  console_.PutText(std::string(message) + "\r\n");
  console_.Flush();
  Beep5();
  console_.set_attr(0x07);
  console_.Flush();
  EndProcess(exit_code_, std::string(message));
}

std::string DoorIo::DateText() const {
  const WallTime t = clock_.Now();
  return ZeroPad(t.month, 2) + "/" + ZeroPad(t.day, 2) + "/" + ZeroPad(t.year % 100, 2);
}

std::string DoorIo::TimeText() const {
  const WallTime t = clock_.Now();
  const char* suffix = t.hour < 12 ? "am" : "pm";
  int hour = t.hour;
  if (hour == 0) hour = 12;
  if (hour > 12) hour -= 12;
  return PadLeft(IntToStr(hour), ' ', 2) + ":" + ZeroPad(t.minute, 2) + suffix;
}

void DoorIo::Beep5() {
  for (int i = 0; i < 5; ++i) {
    if (!user_.local_mode) {
      SendRemote("\a");
    } else {
      console_.PutChar(7);
      console_.Flush();
    }
    clock_.SleepMs(200);
  }
}

}  // namespace plim
