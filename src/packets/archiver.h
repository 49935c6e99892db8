// The archiver table and the archiver calls: packing the packet files named in the list file
// into the archive that is sent, unpacking the caller's reply archive, and handing the
// finished archive to the transfer layer.
//
// Archiver codes (the caller's saved choice): 0 ZIP, 2 LHA, 3 RAR, 4 ARJ (1 is not used).
// Packing runs    <program> <add switches> <archive> <prefix><list>
// with the prefix "@" (ZIP, LHA, RAR) or "!" (ARJ). Programs run without a shell: switch
// texts are split at blanks, file names are passed as single arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/status.h"

namespace plim {

// The archiver keys of plim.ini (defaults as the door ships them).
struct ArchiverSettings {
  std::string zip_compress = "pkzip.exe", zip_add = "-a";
  std::string zip_uncompress = "pkunzip.exe", zip_unzip = "-)";
  std::string lha_compress = "lha.exe", lha_add = "a /m", unlha = "e";
  std::string rar_compress = "rar.exe", rar_add = "a /y", unrar = "e";
  std::string arj_compress = "arj.exe", arj_add = "a /m1", unarj = "e";
};

struct Archiver {
  int code = 0;
  std::string shown_name;  // " ZIP", " LHA", " RAR", " ARJ"
  std::string program;     // packing program name as configured
  std::string add_switches;
  std::string unpack_program;   // ZIP has its own unpacker; the others pack and unpack
  std::string unpack_switches;  // for BlueWave replies
  std::string list_prefix;      // "@" or "!"
};

struct DoorConfig;
// The archiver keys as plim.ini gave them.
ArchiverSettings ArchiverSettingsFrom(const DoorConfig& config);

// The table entry of an archiver code; nothing for a code outside {0, 2, 3, 4}.
std::optional<Archiver> LookupArchiver(const ArchiverSettings& settings, int code);

// Arguments of the packing command: add switches, the archive name, prefix + list name.
std::vector<std::string> ArchiveArguments(const Archiver& a, std::string_view archive_name,
                                          std::string_view list_name);
// The same as the door's command tail text, with its leading blank (for logs and tests):
// " -a BBSNAME.QWK @qwklist".
std::string ArchiveCommandTail(const Archiver& a, std::string_view archive_name, std::string_view list_name);

// Unpacking a QWK reply: ZIP "-o" reply; LHA "e /m" reply; RAR "e" reply "-y"; ARJ "e" reply.
std::vector<std::string> QwkUnpackArguments(const Archiver& a, std::string_view reply_name);
// Unpacking a BlueWave reply: the unpack switches, the reply, and "-y" for ARJ.
std::vector<std::string> BlueWaveUnpackArguments(const Archiver& a, std::string_view reply_name);

struct ArchiveJob {
  std::string archiver_path;  // the packing program, found on PATH at start-up
  int archiver_code = 0;
  std::string archive_name;    // the packet file name, made in the work directory
  std::string list_name;       // "qwklist" or "bluelist", in the work directory
  std::string work_directory;  // host path; the archiver runs there
};

// How an archiver run went: its result, and the last line it printed (its own words on
// what went wrong; the printing goes to a scratch file, never to the caller's line).
struct ArchiveOutcome {
  bool ran = false;  // false: an archiver code outside the table, nothing was run
  ProcessResult result;
  std::string last_line;
  bool ok() const { return ran && result.ok(); }
  explicit operator bool() const { return ok(); }
};

// Runs the archiver on the list file; ok when it ran and ended with exit code 0. The list
// file is deleted whatever happens. An archiver code outside the table runs nothing.
ArchiveOutcome ArchivePacket(FileSystem& fs, ProcessRunner& runner, const ArchiverSettings& settings,
                             const ArchiveJob& job);

// The door-log lines of a failed run of `program`: what ended it (the exit code, the
// signal, or that it could not start), then what it said last ("Archiver said: ...").
std::vector<std::string> ArchiverFailureLines(const ArchiveOutcome& outcome, std::string_view program);

// Unpacks an uploaded reply archive (`reply_path`, any directory) into `unpack_directory`,
// which must exist and be empty: what the caller's archive holds can then never replace the
// door's or the BBS's files. The archiver's own result is returned but the importers look for
// the files they need. The BlueWave unpack is an external program run for the session: give
// it a runner that releases the caller's connection around the program.
Status UnpackQwkReply(FileSystem& fs, ProcessRunner& runner, const ArchiverSettings& settings,
                      int archiver_code, const std::string& unarchiver_path, const std::string& reply_path,
                      const std::string& unpack_directory, ProcessResult* result = nullptr);
Status UnpackBlueWaveReply(FileSystem& fs, ProcessRunner& runner, const ArchiverSettings& settings,
                           int archiver_code, const std::string& unarchiver_path,
                           const std::string& reply_path, const std::string& unpack_directory,
                           ProcessResult* result = nullptr);

}  // namespace plim
