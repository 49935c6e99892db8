/*
 * Checks a door's set-up from its plim.ini and prints one line for each finding. CheckDoorSetup
 * loads the configuration, then tests the start directory, the work directory, the node control
 * file and the archivers in that order. The results go through one Report, whose failure count
 * becomes the return value. A failed check does not stop the ones after it, so a single run shows
 * all the problems it can find.
 */
#include "door_checks.h"

#include <cstdio>

#include "common/strings.h"
#include "config/door_config.h"
#include "config/profile.h"
#include "doorenv/node_control.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/process.h"
#include "platform/standard_streams.h"

namespace plim {
namespace {

// Ok only prints, while Fail also counts, so a problem has to go through Fail to show in the
// number CheckDoorSetup returns.
class Report {
 public:
  void Ok(const char* what, const std::string& text) { std::printf("%-18s: %s\n", what, text.c_str()); }
  void Fail(const std::string& text) {
    std::printf("!! %s\n", text.c_str());
    ++failures_;
  }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
};

// A key the sysop wrote in [general] (the archivers other than ZIP count only then).
bool KeyIsSet(const std::string& ini_text, const char* key) {
  // The default is empty, so an absent key and a key with an empty value both count as not set.
  return !ProfileText::FromBytes(ini_text).GetString("general", key, "").empty();
}

void CheckProgram(Report& r, const char* key, const std::string& name) {
  if (auto found = FindProgramOnPath(HostFileSystem(), name)) {  // the whole value, as the door looks it up
    r.Ok(key, name + " -> " + *found);
  } else {
    r.Fail(std::string(key) + "=" + name +
           ": no such program on PATH - install it or correct the key (the door "
           "logs it at start-up and tells a caller who chose this archiver that it is not available)");
  }
}

}  // namespace

int CheckDoorSetup(const std::string& ini_path, int node) {
  Report r;
  // A bare file name has no directory part, so the current directory is used; /bbs/plim.ini gives
  // /bbs.
  const std::string start = DirName(ini_path).empty() ? CurrentDirectory() : DirName(ini_path);
  auto bytes = ReadWholeFile(ini_path);
  // An unreadable file leaves the text empty, so KeyIsSet finds nothing and the ARJ, LHA and RAR
  // checks are skipped.
  const std::string text = bytes.ok() ? std::string(bytes->begin(), bytes->end()) : std::string();
  const DoorConfig c = LoadDoorConfig(HostFileSystem(), ini_path, start);

  if (IsWritableDirectory(start))
    r.Ok("Start directory", start + " (writable)");
  else
    r.Fail("start directory " + start +
           " cannot be written: plim.log, ERROR.LOG and plimuser.dat would be lost");

  const std::string work = ResolveCase(c.drives.ToHost(c.work_directory));
  // Tested before the directory itself, so an unmapped drive is reported as that and not as a
  // missing directory. The chain prints exactly one line.
  if (const std::string hint = UnmappedDriveHint(c.drives, c.work_directory); !hint.empty()) {
    r.Fail("WorkDirectory=" + c.work_directory + ": " + hint);
  } else if (!IsDirectory(work)) {
    r.Fail("WorkDirectory=" + c.work_directory + " (" + work +
           ") does not exist: the door ends with exit code 6 - mkdir it");
  } else if (!IsWritableDirectory(work)) {
    r.Fail("WorkDirectory=" + c.work_directory + " (" + work +
           ") cannot be written: the door cannot make node<n> there");
  } else {
    r.Ok("Work directory", c.work_directory + " -> " + work + " (writable)");
  }

  if (node > 0) {
    const std::string ctl = ResolveCase(JoinPath(start, NodeControlFileName(node)));
    if (IsRegularFile(ctl))
      r.Ok("Node control file", ctl);
    else
      r.Fail(ctl + " not found: the door ends with exit code 6 - write it with plim-nodectl --node=" +
             IntToStr(node) + " --dir=" + start);
  }

  // ZIP is every new caller's archiver; the others count when plim.ini names them.
  CheckProgram(r, "zipcompress", c.zip_compress);
  CheckProgram(r, "zipuncompress", c.zip_uncompress);
  if (KeyIsSet(text, "arjcompress")) CheckProgram(r, "arjcompress", c.arj_compress);
  if (KeyIsSet(text, "lhacompress")) CheckProgram(r, "lhacompress", c.lha_compress);
  if (KeyIsSet(text, "rarcompress")) CheckProgram(r, "rarcompress", c.rar_compress);
  return r.failures();
}

}  // namespace plim
