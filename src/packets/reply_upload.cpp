#include "packets/reply_upload.h"

#include <utility>

#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

namespace {

// An archive that unpacks past the limits: the caller is told, the packet is kept for the
// sysop and the totals are logged before the caller is asked for a key.
void RefuseOversizePacket(ReplyUploadJob& job, const UploadDirectory& dir, const std::string& archive) {
  ReplyReporter reporter([&job](const std::string& line) { job.io.OutLine(line); }, job.io);
  reporter.PacketProblem("Your reply packet unpacks to more than this BBS accepts; nothing was posted.",
                         "Upload: the reply packet " + BaseName(archive) + " was not imported");
  FinishUpload(job, reporter, dir, archive);
  job.io.OutLine();
  job.io.PressAnyKey();
}

}  // namespace

bool ReceiveAndUnpack(ReplyUploadJob& job, ReplyKind kind, const std::string& archive_extension,
                      const std::string& missing_text, const std::string& missing_log, UploadDirectory* dir,
                      std::string* archive) {
  Result<UploadDirectory> d = PrepareUploadDirectory(job.unpack.fs, job.work_directory, job.node);
  if (!d.ok()) {
    job.io.LogLine("Upload: " + d.status().ToString());
    job.io.OutLine("The upload cannot be received now.");
    job.io.OutLine();
    job.io.PressAnyKey();
    return false;
  }
  *dir = std::move(*d);
  if (job.receive) (void)job.receive(ReplyFileName(job.packet_name, archive_extension), dir->received);
  std::optional<std::string> found = FindReplyFile(job.unpack.fs, dir->received, job.packet_name, archive_extension);
  if (!found) {
    (void)RemoveUploadDirectory(*dir);
    job.io.OutLine(missing_text);
    if (!missing_log.empty()) job.io.LogLine(missing_log);
    job.io.OutLine();
    job.io.PressAnyKey();
    return false;
  }
  *archive = *found;
  Result<UnpackOutcome> unpacked = UnpackReplyArchive(job.unpack, kind, *archive, dir->unpacked_dir, job.io);
  if (!unpacked.ok()) job.io.LogLine("Upload: unpacking failed: " + unpacked.status().ToString());
  if (unpacked.ok() && *unpacked == UnpackOutcome::kPastLimit) {
    RefuseOversizePacket(job, *dir, *archive);
    return false;
  }
  return true;
}

void FinishUpload(ReplyUploadJob& job, ReplyReporter& reporter, const UploadDirectory& dir,
                  const std::string& archive) {
  job.io.LogLine("Replies posted: " + std::to_string(reporter.posted()) +
                 ", not posted: " + std::to_string(reporter.refused()));
  if (!reporter.AllPosted() && !KeepInBadFolder(dir.work_dir, dir.received_dir, BaseName(archive), job.io).ok()) {
    // Not kept (the bad folder cannot be used): the packet stays where it was received.
    job.io.LogLine("Reply packet left as " + archive);
    return;
  }
  if (Status s = RemoveUploadDirectory(dir); !s.ok()) job.io.LogLine("Upload: " + s.ToString());
}

}  // namespace plim
