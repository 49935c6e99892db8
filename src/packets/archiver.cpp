/*
 * Turns an archiver code into a table row and runs that archiver as a child process, to pack a
 * packet or to unpack a reply. Both directions go through LookupArchiver first, so an unknown code
 * starts no program. The row supplies switches and list prefix, while the program started is the
 * path the caller passes in, run inside the work or unpack directory. Packing reports through
 * ArchiveOutcome, which ArchiverFailureLines words for the log; unpacking returns a Status for its
 * preconditions and hands back the process result separately.
 */
#include "packets/archiver.h"

#include <functional>

#include "common/strings.h"
#include "config/door_config.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

ArchiverSettings ArchiverSettingsFrom(const DoorConfig& c) {
  ArchiverSettings s;
  s.zip_compress = c.zip_compress;
  s.zip_add = c.zip_add;
  s.zip_uncompress = c.zip_uncompress;
  s.zip_unzip = c.zip_unzip;
  s.lha_compress = c.lha_compress;
  s.lha_add = c.lha_add;
  s.unlha = c.unlha;
  s.rar_compress = c.rar_compress;
  s.rar_add = c.rar_add;
  s.unrar = c.unrar;
  s.arj_compress = c.arj_compress;
  s.arj_add = c.arj_add;
  s.unarj = c.unarj;
  return s;
}

// The row holds copies of the setting texts, so it does not depend on `s` afterwards. Code 1
// reaches the default like any unlisted number; test the optional before using it.
std::optional<Archiver> LookupArchiver(const ArchiverSettings& s, int code) {
  switch (code) {
    case 0:
      return Archiver{0, " ZIP", s.zip_compress, s.zip_add, s.zip_uncompress, s.zip_unzip, "@"};
    case 2:
      return Archiver{2, " LHA", s.lha_compress, s.lha_add, s.lha_compress, s.unlha, "@"};
    case 3:
      return Archiver{3, " RAR", s.rar_compress, s.rar_add, s.rar_compress, s.unrar, "@"};
    case 4:
      return Archiver{4, " ARJ", s.arj_compress, s.arj_add, s.arj_compress, s.unarj, "!"};
    default:
      return std::nullopt;
  }
}

std::vector<std::string> ArchiveArguments(const Archiver& a, std::string_view archive_name,
                                          std::string_view list_name) {
  // Only the switches are split: add switches "a /m" give "a", "/m", the archive name and
  // "@qwklist", four arguments. The names join after the split, so a blank inside one cannot break
  // it in two.
  std::vector<std::string> args = SplitCommandTail(a.add_switches);
  args.emplace_back(archive_name);
  args.push_back(a.list_prefix + std::string(list_name));
  return args;
}

std::string ArchiveCommandTail(const Archiver& a, std::string_view archive_name, std::string_view list_name) {
  return " " + a.add_switches + " " + std::string(archive_name) + " " + a.list_prefix +
         std::string(list_name);
}

// The switches are fixed here by code; the configured unpack_switches play no part. ARJ has no
// case of its own and takes the default.
std::vector<std::string> QwkUnpackArguments(const Archiver& a, std::string_view reply_name) {
  const std::string reply(reply_name);
  switch (a.code) {
    case 0:
      return {"-o", reply};
    case 2:
      return {"e", "/m", reply};
    case 3:
      return {"e", reply, "-y"};
    default:
      return {"e", reply};
  }
}

std::vector<std::string> BlueWaveUnpackArguments(const Archiver& a, std::string_view reply_name) {
  std::vector<std::string> args = SplitCommandTail(a.unpack_switches);
  args.emplace_back(reply_name);
  // Added after the configured switches, whatever they hold: with "e", ARJ gets "e", the reply,
  // "-y", while RAR gets just "e" and the reply.
  if (a.code == 4) args.emplace_back("-y");
  return args;
}

// The list file is removed only after the run, because the archiver reads it, and outside the code
// check, so an unknown code clears it too. A failed removal does not change the outcome.
ArchiveOutcome ArchivePacket(FileSystem& fs, ProcessRunner& runner, const ArchiverSettings& settings,
                             const ArchiveJob& job) {
  ArchiveOutcome outcome;
  if (std::optional<Archiver> a = LookupArchiver(settings, job.archiver_code)) {
    RunOptions options;
    options.working_dir = job.work_directory;
    // In a remote session the door's standard input and output are the caller's line: the
    // archiver's progress output and questions must not reach it. What it prints goes to a
    // scratch file (a pipe could fill up and stall it), read when it failed.
    Result<File> null_device = fs.Open("/dev/null", OpenMode::kReadWrite);
    // All three streams go to the null device first; output and errors then move to the scratch
    // file if that opened. Standard input stays here, and without a scratch file the output is
    // simply dropped.
    if (null_device.ok()) options.stdin_fd = options.stdout_fd = options.stderr_fd = null_device->fd();
    Result<File> messages = fs.OpenScratchFile();
    if (messages.ok()) options.stdout_fd = options.stderr_fd = messages->fd();
    outcome.ran = true;
    outcome.result =
        runner.Run(job.archiver_path, ArchiveArguments(*a, job.archive_name, job.list_name), options);
    if (!outcome.result.ok() && messages.ok())
      outcome.last_line = LastMessageLine(ReadFileTail(*messages, 64 * 1024));
  }
  (void)fs.RemoveFile(JoinPath(job.work_directory, job.list_name));
  return outcome;
}

// Call it for an outcome whose ok() is false: an exit code of 0 would be worded as a failure too.
// The case where nothing ran returns first, since `result` then describes no process. After a
// signal, exit_code carries the signal number.
std::vector<std::string> ArchiverFailureLines(const ArchiveOutcome& o, std::string_view program) {
  std::vector<std::string> lines;
  const std::string name(program);
  if (!o.ran) {
    lines.push_back("No archiver of this code: nothing was run");
    return lines;
  }
  switch (o.result.kind) {
    case ProcessResult::Kind::kCouldNotStart:
      lines.push_back("Could not start the archiver " + name);
      break;
    case ProcessResult::Kind::kSignalled:
      lines.push_back("Archiver " + name + " ended by signal " + std::to_string(o.result.exit_code));
      break;
    case ProcessResult::Kind::kExited:
      lines.push_back("Archiver " + name + " failed, exit code " + std::to_string(o.result.exit_code));
      break;
  }
  if (!o.last_line.empty()) lines.push_back("Archiver said: " + o.last_line);
  return lines;
}

namespace {

Status CheckUnpackDirectory(FileSystem& fs, const std::string& dir) {
  if (!fs.IsDirectory(dir)) return Status::NotFound("unpack directory " + dir + " does not exist");
  if (!fs.FindFiles(dir, "*", EntryKind::kAny).empty())
    return Status::Invalid("unpack directory " + dir + " is not empty");
  return Status::Ok();
}

Status RunUnpack(ProcessRunner& runner, const std::string& program, const std::vector<std::string>& args,
                 const std::string& dir, ProcessResult* result) {
  RunOptions options;
  options.working_dir = dir;
  const ProcessResult r = runner.Run(program, args, options);
  // A failed start or a bad exit code still ends in Ok here; a caller who needs to know passes
  // `result`, which may be null.
  if (result != nullptr) *result = r;
  return Status::Ok();
}

// Unpacks with the archiver of `archiver_code` and the arguments `arguments` gives for it.
Status UnpackReply(FileSystem& fs, ProcessRunner& runner, const ArchiverSettings& settings, int archiver_code,
                   const std::string& unarchiver_path, const std::string& unpack_directory,
                   ProcessResult* result,
                   const std::function<std::vector<std::string>(const Archiver&)>& arguments) {
  // Both checks come before the run, and an early return leaves `*result` untouched. `arguments`
  // is called only with a row that was found.
  std::optional<Archiver> a = LookupArchiver(settings, archiver_code);
  if (!a) return Status::Invalid("no archiver of code " + std::to_string(archiver_code));
  Status s = CheckUnpackDirectory(fs, unpack_directory);
  if (!s.ok()) return s;
  return RunUnpack(runner, unarchiver_path, arguments(*a), unpack_directory, result);
}

}  // namespace

Status UnpackQwkReply(FileSystem& fs, ProcessRunner& runner, const ArchiverSettings& settings,
                      int archiver_code, const std::string& unarchiver_path, const std::string& reply_path,
                      const std::string& unpack_directory, ProcessResult* result) {
  // The lambda borrows reply_path by reference, which holds because UnpackReply calls it before
  // returning and does not keep it.
  return UnpackReply(fs, runner, settings, archiver_code, unarchiver_path, unpack_directory, result,
                     [&](const Archiver& a) { return QwkUnpackArguments(a, reply_path); });
}

Status UnpackBlueWaveReply(FileSystem& fs, ProcessRunner& runner, const ArchiverSettings& settings,
                           int archiver_code, const std::string& unarchiver_path,
                           const std::string& reply_path, const std::string& unpack_directory,
                           ProcessResult* result) {
  return UnpackReply(fs, runner, settings, archiver_code, unarchiver_path, unpack_directory, result,
                     [&](const Archiver& a) { return BlueWaveUnpackArguments(a, reply_path); });
}

}  // namespace plim
