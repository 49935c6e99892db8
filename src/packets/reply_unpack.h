// Unpacking an uploaded reply archive without its stored paths. The archiver table's
// commands (archiver.h) are adjusted for the unpackers a Linux system runs so that every
// member lands as a plain file in the unpack directory whatever path the archive stored:
//   unzip        "-j" (junk paths) and "-o" are added; Info-ZIP also refuses "../" members
//   7z/7za/7zr   a "x" command becomes "e" (extract without paths)
//   arj, rar     a "x" command becomes "e"
//   lha          a "x" command becomes "e"
// and 7z, arj and rar get "-y", so no unpacker waits on a question.
// Afterwards everything that is not a plain file (links, directories) is removed unread.
// The QWK unpacker runs with /dev/null as its input and output (never the caller's line);
// the BlueWave one is a session program and gets the line as the session runner gives it.
#pragma once

#include <string>
#include <vector>

#include "common/log_sink.h"
#include "packets/archiver.h"
#include "platform/process.h"
#include "platform/status.h"

namespace plim {

// The unpack arguments with the path-dropping changes above for `program` (a path; its
// base name decides, case-insensitively, ".exe" ignored).
std::vector<std::string> WithoutStoredPaths(const std::string& program, std::vector<std::string> args);

struct ReplyUnpack {
  ProcessRunner& runner;   // QWK: the plain runner; BlueWave: the session's runner
  ArchiverSettings archivers;
  int archiver_code = 0;
  std::string unarchiver_path;
};

enum class ReplyKind { kQwk, kBlueWave };

// Runs the unpack command of `kind` on `archive` inside `unpack_directory` (which must
// exist and be empty), then removes what is not a plain file. The archiver's own exit code
// is not judged: the importers look for the files they need.
Status UnpackReplyArchive(const ReplyUnpack& unpack, ReplyKind kind, const std::string& archive,
                          const std::string& unpack_directory, LogSink& log);

}  // namespace plim
