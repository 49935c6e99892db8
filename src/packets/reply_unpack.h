// Unpacking an uploaded reply archive without its stored paths. The archiver table's
// commands (archiver.h) are adjusted for the unpackers a Linux system runs so that every
// member lands as a plain file in the unpack directory whatever path the archive stored:
//   unzip        "-j" (junk paths) and "-o" are added; Info-ZIP also refuses "../" members
//   7z/7za/7zr   a "x" command becomes "e" (extract without paths)
//   arj, rar     a "x" command becomes "e"
//   lha          a "x" command becomes "e"
// and 7z, arj and rar get "-y", so no unpacker waits on a question.
// Afterwards everything that is not a plain file (links, directories) is removed unread.
// The unpacker runs with /dev/null as its input and output (never the caller's line).
//
// What an archive may unpack to is capped (UploadFileLimit, UploadTotalLimit of plim.ini):
// the unpacker cannot write any one file past the file limit (the kernel's file-size limit
// for the child ends it there), it is stopped as soon as the unpack directory holds more
// than the total limit, and the sizes are checked again when it has ended. An archive
// that passes either is refused whole: nothing of it is imported. An archive's own
// listing is never trusted for this; only what the unpacker actually writes counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/log_sink.h"
#include "packets/archiver.h"
#include "platform/owned_directory.h"
#include "platform/process.h"
#include "platform/status.h"

namespace plim {

// The unpack arguments with the path-dropping changes above for `program` (a path; its
// base name decides, case-insensitively, ".exe" ignored).
std::vector<std::string> WithoutStoredPaths(const std::string& program, std::vector<std::string> args);

// Bytes an upload may unpack to: any one file, and all files together.
struct UnpackLimits {
  std::uint64_t file_bytes = std::uint64_t{64} << 20;
  std::uint64_t total_bytes = std::uint64_t{256} << 20;
};

struct DoorConfig;
// UploadFileLimit and UploadTotalLimit of plim.ini, in bytes.
UnpackLimits UnpackLimitsFrom(const DoorConfig& config);

struct ReplyUnpack {
  FileSystem& fs;         // where the archive and the unpack directory are
  ProcessRunner& runner;  // QWK: the plain runner; BlueWave: the session's runner
  ArchiverSettings archivers;
  int archiver_code = 0;
  std::string unarchiver_path;
  UnpackLimits limits;
};

enum class ReplyKind { kQwk, kBlueWave };

enum class UnpackOutcome {
  kUnpacked,   // the unpacker ran (its exit code is not judged: the importers look for
               // the files they need)
  kPastLimit,  // it wrote past a limit: the unpack directory's contents must not be used
};

// Runs the unpack command of `kind` on `archive` inside `unpack_directory` (which must be
// empty), within the unpack limits, then removes what is not a plain file. A limit passed
// is logged with the archive's name and the limit. Fails (nothing run) when the archiver
// code is unknown or the directory is not empty.
Result<UnpackOutcome> UnpackReplyArchive(const ReplyUnpack& unpack, ReplyKind kind,
                                         const std::string& archive, const OwnedDirectory& unpack_directory,
                                         LogSink& log);

}  // namespace plim
