/*
 * Holds the failure table and carries it out. MakeBbsFailure looks up the entry for a kind and
 * adds the file name; ApplyBbsFailure then reports, logs and ends the process in that order, as
 * the entry's fields tell it. BbsFailureReport words the sysop's line, which also serves as the
 * end message when an entry has no text of its own.
 */
#include "bbsdata/bbs_failure.h"

#include "platform/process_end.h"

namespace plim {
namespace {

BbsFailure MakeTableEntry(BbsFailureKind kind, const std::string& name) {
  // The values follow the order of the struct: kind, text, errorlevel, fatal, exit code, file. A
  // new kind needs a case here and in BbsFailureReport, or it gets an entry that ends nothing.
  switch (kind) {
    case BbsFailureKind::kParametersOpen:
      return {kind, "IO error on  " + name, 255, false, 0, {}};
    case BbsFailureKind::kAreaIndexOpen:
      return {kind, "IO error on " + name, 255, false, 100, {}};
    case BbsFailureKind::kAreaDataOpen:
      return {kind, "IO error on " + name, 255, true, 255, {}};
    case BbsFailureKind::kAreaIndexRead:
      return {kind, "", 0, false, 100, {}};
    case BbsFailureKind::kClassFileOpen:
      // The BBS's class file was once always access.dat; the text keeps that name.
      return {kind, "io error on access.dat", 255, false, 254, {}};
    case BbsFailureKind::kClassIdentifier:
      return {kind, "", 0, false, 254, {}};
    case BbsFailureKind::kLastUserOpen:
      return {kind, "IO error on " + name, 255, true, 255, {}};
    case BbsFailureKind::kLastUserShort:
      return {kind, "", 0, false, 100, {}};
  }
  return {kind, "", 0, false, 0, {}};
}

}  // namespace

BbsFailure MakeBbsFailure(BbsFailureKind kind, const std::string& name) {
  BbsFailure f = MakeTableEntry(kind, name);
  // The file is set apart from the text because some entries have no text or name another file.
  f.file = name;
  return f;
}

std::string BbsFailureReport(const BbsFailure& f) {
  const char* what = "cannot be read";
  switch (f.kind) {
    case BbsFailureKind::kParametersOpen:
      what = "(the BBS's configuration) cannot be opened";
      break;
    case BbsFailureKind::kAreaIndexOpen:
      what = "(the area index) cannot be opened";
      break;
    case BbsFailureKind::kAreaDataOpen:
      what = "(the area data) cannot be opened";
      break;
    case BbsFailureKind::kAreaIndexRead:
      what = "(the area index) cannot be read";
      break;
    case BbsFailureKind::kClassFileOpen:
      what = "(the class file) cannot be opened";
      break;
    case BbsFailureKind::kClassIdentifier:
      what = "(the class file) does not begin with its identifier";
      break;
    case BbsFailureKind::kLastUserOpen:
      what = "(the node's last-user record) cannot be opened";
      break;
    case BbsFailureKind::kLastUserShort:
      what = "(the node's last-user record) is too short";
      break;
  }
  return "BBS file " + f.file + " " + what + " - plim-check --ini plim.ini shows where the door looks";
}

void ApplyBbsFailure(const BbsFailure& f, ErrorLogger& log) {
  // Reporting and logging must come before EndProcess, which throws.
  if (!f.fatal) log.Report(BbsFailureReport(f));
  if (!f.error_text.empty()) log.ErrorLog(f.error_text, f.errorlevel, f.fatal);
  // A fatal entry has ended the door already in the real logger; this covers one that
  // only records.
  if (f.fatal) EndProcess(f.errorlevel, f.error_text);
  // An unreadable index has no text and exit code 100, so it ends with the report line; a class
  // file that cannot be opened ends with 254 and its own text.
  if (f.exit_code != 0) EndProcess(f.exit_code, f.error_text.empty() ? BbsFailureReport(f) : f.error_text);
}

}  // namespace plim
