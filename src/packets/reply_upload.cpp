#include "packets/reply_upload.h"

#include "platform/file.h"

namespace plim {

bool ReceiveAndUnpack(ReplyUploadJob& job, ReplyKind kind, const std::string& archive_extension,
                      const std::string& missing_text, const std::string& missing_log, UploadDirectory* dir,
                      std::string* archive) {
  Result<UploadDirectory> d = PrepareUploadDirectory(job.work_directory, job.node);
  if (!d.ok()) {
    job.io.LogLine("Upload: " + d.status().ToString());
    job.io.OutLine("The upload cannot be received now.");
    job.io.OutLine();
    job.io.PressAnyKey();
    return false;
  }
  *dir = *d;
  if (job.receive) (void)job.receive(ReplyFileName(job.packet_name, archive_extension), dir->received);
  std::optional<std::string> found = FindReplyFile(dir->received, job.packet_name, archive_extension);
  if (!found) {
    job.io.OutLine(missing_text);
    if (!missing_log.empty()) job.io.LogLine(missing_log);
    job.io.OutLine();
    job.io.PressAnyKey();
    RemoveUploadDirectory(*dir);
    return false;
  }
  *archive = *found;
  Status s = UnpackReplyArchive(job.unpack, kind, *archive, dir->unpacked, job.io);
  if (!s.ok()) job.io.LogLine("Upload: unpacking failed: " + s.ToString());
  return true;
}

void FinishUpload(ReplyUploadJob& job, ReplyReporter& reporter, const UploadDirectory& dir,
                  const std::string& archive) {
  job.io.LogLine("Replies posted: " + std::to_string(reporter.posted()) +
                 ", not posted: " + std::to_string(reporter.refused()));
  if (!reporter.AllPosted()) (void)KeepInBadFolder(job.work_directory, archive, job.io);
  RemoveUploadDirectory(dir);
}

}  // namespace plim
