// How the door reacts when the BBS's files cannot be read: the failure table of the
// loaders. Each entry may write an ERROR.LOG entry (text, errorlevel, fatal or not) and
// may then end the door with its own exit code (100 for the area index and a short
// last-user file, 254 for the class file).
//
//   situation                        ErrorLog text                  level  fatal  then
//   configuration cannot be opened   "IO error on  " + name          255    no     go on
//   area index cannot be opened      "IO error on " + index name     255    no     exit 100
//   area data file cannot be opened  "IO error on " + data name      255    yes
//   index cannot be read             -                                             exit 100
//   class file cannot be opened      "io error on access.dat"        255    no     exit 254
//   class file identifier wrong      -                                             exit 254
//   last-user file cannot be opened  "IO error on lastus" + NN + ".bbs" 255 yes
//   last-user file too short         -                                             exit 100
// A failure that is no fatal entry also gives the sysop one line (BbsFailureReport).
#pragma once

#include <optional>
#include <string>

#include "common/error_logger.h"

namespace plim {

enum class BbsFailureKind {
  kParametersOpen,
  kAreaIndexOpen,
  kAreaDataOpen,
  kAreaIndexRead,
  kClassFileOpen,
  kClassIdentifier,
  kLastUserOpen,
  kLastUserShort,
};

struct BbsFailure {
  BbsFailureKind kind;
  std::string error_text;  // empty: no ERROR.LOG entry
  int errorlevel = 0;
  bool fatal = false;
  int exit_code = 0;  // 0: the door goes on after the entry
  std::string file;   // the file concerned, as the loader named it
};

// The sysop's line of a failure: the file, what is wrong with it and where to look.
std::string BbsFailureReport(const BbsFailure& f);

// The table entry for `kind`; `name` is the file name the message carries.
BbsFailure MakeBbsFailure(BbsFailureKind kind, const std::string& name);

// Writes the entry and ends the process when the table says so (EndProcess throws).
void ApplyBbsFailure(const BbsFailure& f, ErrorLogger& log);

}  // namespace plim
