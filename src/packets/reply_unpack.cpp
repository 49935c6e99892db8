/*
 * Runs the configured unarchiver in an empty directory and judges what it left there. The
 * archiver's arguments are first rewritten by WithoutStoredPaths to drop stored paths. Size limits
 * apply twice: while the program runs, through RunOptions, and again on the entries once it has
 * ended. Whatever is not a plain file is then removed, on the refused path as well.
 */
#include "packets/reply_unpack.h"

#include <algorithm>

#include "common/strings.h"
#include "config/door_config.h"
#include "packets/reply_files.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

namespace {

std::string ProgramWord(const std::string& program) {
  std::string name = LowerCase(BaseName(program));
  for (const char* ext : {".exe", ".com", ".bat"}) {
    const std::string e(ext);
    // The strict comparison keeps a program named just ".exe" from being cut to an empty word.
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) {
      name.resize(name.size() - e.size());
      break;
    }
  }
  return name;
}

std::string MegabytesText(std::uint64_t bytes) {
  const std::uint64_t mb = std::uint64_t{1} << 20;
  // 2097152 reads "2 MB", while 1572864 is not a whole number of megabytes and reads "1572864
  // bytes".
  return bytes % mb == 0 ? std::to_string(bytes / mb) + " MB" : std::to_string(bytes) + " bytes";
}

}  // namespace

std::vector<std::string> WithoutStoredPaths(const std::string& program, std::vector<std::string> args) {
  const std::string word = ProgramWord(program);
  auto ensure = [&args](const char* option, bool at_front) {
    if (std::find(args.begin(), args.end(), option) != args.end()) return;
    if (at_front)
      args.insert(args.begin(), option);
    else
      args.emplace_back(option);
  };
  if (word == "unzip") {
    // Options go to the front so that they precede the archive name. Each call inserts at the
    // start, so with both missing the list begins "-j", "-o".
    ensure("-o", true);
    ensure("-j", true);
    return args;
  }
  if (word == "7z" || word == "7za" || word == "7zr" || word == "arj" || word == "rar" || word == "unrar" ||
      word == "lha") {
    for (std::string& a : args) {
      // Only the first argument that is exactly "x" is changed: "x" extracts with stored paths,
      // "e" without. Stopping there leaves a later argument of the same spelling alone.
      if (a == "x" || a == "X") {
        a = "e";
        break;
      }
    }
    // Never wait on a question: the unpack directory is fresh, overwriting is harmless.
    if (word != "lha") ensure("-y", false);
  }
  return args;
}

UnpackLimits UnpackLimitsFrom(const DoorConfig& config) {
  UnpackLimits limits;
  // Widened before the shift, since 4096 MB shifted by 20 is 2^32 and would not fit in 32 bits.
  limits.file_bytes = std::uint64_t{config.upload_file_limit_mb} << 20;
  limits.total_bytes = std::uint64_t{config.upload_total_limit_mb} << 20;
  return limits;
}

Result<UnpackOutcome> UnpackReplyArchive(const ReplyUnpack& unpack, ReplyKind kind,
                                         const std::string& archive, const OwnedDirectory& unpack_directory,
                                         LogSink& log) {
  std::optional<Archiver> a = LookupArchiver(unpack.archivers, unpack.archiver_code);
  if (!a) return Status::Invalid("no archiver of code " + std::to_string(unpack.archiver_code));
  if (!unpack_directory.is_open()) return Status::NotFound("no unpack directory");
  // The limits below count everything in the directory, and the arguments let the unpacker
  // overwrite, so files from elsewhere would be both miscounted and at risk.
  if (!unpack_directory.Entries().empty())
    return Status::Invalid("unpack directory " + unpack_directory.path() + " is not empty");
  std::vector<std::string> args =
      kind == ReplyKind::kQwk ? QwkUnpackArguments(*a, archive) : BlueWaveUnpackArguments(*a, archive);
  args = WithoutStoredPaths(unpack.unarchiver_path, std::move(args));
  const UnpackLimits& limits = unpack.limits;
  RunOptions options;
  options.working_dir = unpack_directory.path();
  options.working_dir_fd = unpack_directory.fd();
  // One byte more than a file may hold: a file that reaches it has passed the limit.
  options.file_size_limit = limits.file_bytes + 1;
  // Called while the unpacker runs; a total exactly at the limit still passes. The lambda holds
  // references to locals, so it must not be used after this function returns.
  options.keep_running = [&] { return unpack_directory.FileBytes() <= limits.total_bytes; };
  // In a remote session the door's own standard input and output are the caller's line,
  // which the unpacker's chatter and questions must not reach.
  Result<File> null_device = unpack.fs.Open("/dev/null", OpenMode::kReadWrite);
  // The options only borrow the descriptor: `null_device` has to stay open until Run returns.
  if (null_device.ok()) options.stdin_fd = options.stdout_fd = options.stderr_fd = null_device->fd();
  const ProcessResult r = unpack.runner.Run(unpack.unarchiver_path, args, options);
  // Not returned as an error. The checks go on, and an empty directory passes them, so kUnpacked
  // means "within the limits" and not that the unpacker succeeded.
  if (r.kind == ProcessResult::Kind::kCouldNotStart)
    log.LogLine("Could not start the unarchiver " + unpack.unarchiver_path);

  // Measured again now that the unpacker has ended: a small archive is done before the
  // first look while it ran.
  bool file_too_big = false;
  // With a limit of 10 MB a file of 10485760 bytes passes, while one cut off by the run's cap at
  // 10485761 is caught here.
  for (const OwnedEntry& e : unpack_directory.Entries())
    file_too_big = file_too_big || (e.kind == OwnedEntryKind::kFile && e.size > limits.file_bytes);
  // Measured before the clean-up below changes the directory. A run that was stopped counts as too
  // much whatever the files add up to afterwards.
  const bool too_much = r.stopped || unpack_directory.FileBytes() > limits.total_bytes;
  (void)RemoveAllButPlainFiles(unpack_directory, log);
  if (!file_too_big && !too_much) return UnpackOutcome::kUnpacked;
  // When both limits were passed, the message names the one for a single file.
  log.LogLine("Upload: " + BaseName(archive) + " unpacks to more than " +
              (file_too_big ? MegabytesText(limits.file_bytes) + " in one file (UploadFileLimit)"
                            : MegabytesText(limits.total_bytes) + " in all (UploadTotalLimit)") +
              "; refused");
  return UnpackOutcome::kPastLimit;
}

}  // namespace plim
