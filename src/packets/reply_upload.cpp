/*
 * Takes one reply packet from upload directory to unpacked files, and closes the upload again.
 * ReceiveAndUnpack fills the caller's directory and archive path step by step, stopping at the
 * first that fails. On true the importer is to run and then FinishUpload; a packet past the limits
 * has already been through FinishUpload here.
 */
#include "packets/reply_upload.h"

#include <utility>

#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

namespace {

// An archive that unpacks past the limits: the caller is told, the packet is kept for the
// sysop and the totals are logged before the caller is asked for a key.
void RefuseOversizePacket(ReplyUploadJob& job, const UploadDirectory& dir, const std::string& archive) {
  ReplyReporter reporter([&job](const std::string& line) { job.view.out.OutLine(line); }, job.log);
  // Reported before FinishUpload, which reads this reporter's counts to log the totals and to
  // decide whether the archive is kept.
  reporter.PacketProblem("Your reply packet unpacks to more than this BBS accepts; nothing was posted.",
                         "Upload: the reply packet " + BaseName(archive) + " was not imported");
  FinishUpload(job, reporter, dir, archive);
  job.view.out.OutLine();
  job.view.PressAnyKey();
}

}  // namespace

bool ReceiveAndUnpack(ReplyUploadJob& job, ReplyKind kind, const std::string& archive_extension,
                      const std::string& missing_text, const std::string& missing_log, UploadDirectory* dir,
                      std::string* archive) {
  Result<UploadDirectory> d = PrepareUploadDirectory(job.unpack.fs, job.work_directory, job.node);
  if (!d.ok()) {
    job.log.LogLine("Upload: " + d.status().ToString());
    job.view.out.OutLine("The upload cannot be received now.");
    job.view.out.OutLine();
    job.view.PressAnyKey();
    return false;
  }
  *dir = std::move(*d);
  // The transfer's own result is dropped: what counts is whether the reply file is found in the
  // received directory afterwards.
  if (job.receive) (void)job.receive(ReplyFileName(job.packet_name, archive_extension), dir->received);
  std::optional<std::string> found =
      FindReplyFile(job.unpack.fs, dir->received, job.packet_name, archive_extension);
  if (!found) {
    (void)RemoveUploadDirectory(*dir);
    job.view.out.OutLine(missing_text);
    if (!missing_log.empty()) job.log.LogLine(missing_log);
    job.view.out.OutLine();
    job.view.PressAnyKey();
    return false;
  }
  *archive = *found;
  Result<UnpackOutcome> unpacked = UnpackReplyArchive(job.unpack, kind, *archive, dir->unpacked_dir, job.log);
  if (!unpacked.ok()) job.log.LogLine("Upload: unpacking failed: " + unpacked.status().ToString());
  // ok() is tested first because a failed result holds no outcome to read.
  if (unpacked.ok() && *unpacked == UnpackOutcome::kPastLimit) {
    RefuseOversizePacket(job, *dir, *archive);
    return false;
  }
  return true;
}

void FinishUpload(ReplyUploadJob& job, ReplyReporter& reporter, const UploadDirectory& dir,
                  const std::string& archive) {
  job.log.LogLine("Replies posted: " + std::to_string(reporter.posted()) +
                  ", not posted: " + std::to_string(reporter.refused()));
  // The archive is kept only when something was not posted, and before the removal below, which
  // takes the received directory with it.
  if (!reporter.AllPosted() &&
      !KeepInBadFolder(dir.work_dir, dir.received_dir, BaseName(archive), job.log).ok()) {
    // Not kept (the bad folder cannot be used): the packet stays where it was received.
    job.log.LogLine("Reply packet left as " + archive);
    // Returning here skips the removal, which would delete the only copy.
    return;
  }
  if (Status s = RemoveUploadDirectory(dir); !s.ok()) job.log.LogLine("Upload: " + s.ToString());
}

}  // namespace plim
