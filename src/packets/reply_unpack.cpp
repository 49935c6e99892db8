#include "packets/reply_unpack.h"

#include <algorithm>

#include "common/strings.h"
#include "packets/reply_files.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

namespace {

std::string ProgramWord(const std::string& program) {
  std::string name = LowerCase(BaseName(program));
  for (const char* ext : {".exe", ".com", ".bat"}) {
    const std::string e(ext);
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) {
      name.resize(name.size() - e.size());
      break;
    }
  }
  return name;
}

}  // namespace

std::vector<std::string> WithoutStoredPaths(const std::string& program, std::vector<std::string> args) {
  const std::string word = ProgramWord(program);
  auto ensure = [&args](const char* option, bool at_front) {
    if (std::find(args.begin(), args.end(), option) != args.end()) return;
    if (at_front) args.insert(args.begin(), option);
    else args.emplace_back(option);
  };
  if (word == "unzip") {
    ensure("-o", true);
    ensure("-j", true);
    return args;
  }
  if (word == "7z" || word == "7za" || word == "7zr" || word == "arj" || word == "rar" ||
             word == "unrar" || word == "lha") {
    for (std::string& a : args) {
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

Status UnpackReplyArchive(const ReplyUnpack& unpack, ReplyKind kind, const std::string& archive,
                          const std::string& unpack_directory, LogSink& log) {
  std::optional<Archiver> a = LookupArchiver(unpack.archivers, unpack.archiver_code);
  if (!a) return Status::Invalid("no archiver of code " + std::to_string(unpack.archiver_code));
  if (!IsDirectory(unpack_directory)) return Status::NotFound("unpack directory " + unpack_directory);
  if (!FindFiles(unpack_directory, "*", EntryKind::kAny).empty())
    return Status::Invalid("unpack directory " + unpack_directory + " is not empty");
  std::vector<std::string> args = kind == ReplyKind::kQwk ? QwkUnpackArguments(*a, archive)
                                                          : BlueWaveUnpackArguments(*a, archive);
  args = WithoutStoredPaths(unpack.unarchiver_path, std::move(args));
  RunOptions options;
  options.working_dir = unpack_directory;
  // In a remote session the door's own standard input and output are the caller's line,
  // which the unpacker's chatter and questions must not reach.
  Result<File> null_device = File::Open("/dev/null", OpenMode::kReadWrite);
  if (null_device.ok()) options.stdin_fd = options.stdout_fd = options.stderr_fd = null_device->fd();
  const ProcessResult r = unpack.runner.Run(unpack.unarchiver_path, args, options);
  if (r.kind == ProcessResult::Kind::kCouldNotStart) log.LogLine("Could not start the unarchiver " + unpack.unarchiver_path);
  (void)RemoveAllButPlainFiles(unpack_directory, log);
  return Status::Ok();
}

}  // namespace plim
