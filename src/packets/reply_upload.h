// The steps both reply uploads share: a fresh upload directory for the node, receiving the
// caller's reply archive into it, unpacking it there without stored paths, running the
// importer over the unpacked files, and the clean-up: the packet is kept in the work
// directory's "bad" folder when anything was not posted, then the upload directory goes.
// Nothing is ever received into, unpacked into or deleted from the door's start directory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/log_sink.h"
#include "packets/reply_context.h"
#include "packets/reply_files.h"
#include "packets/reply_unpack.h"
#include "terminal/caller_view.h"

namespace plim {

struct ReplyUploadJob {
  CallerView view;  // the caller's screen: the prompts and the totals
  LogSink& log;     // the door log
  // Receives the caller's upload into `directory` (a host path); `description` is the
  // reply archive's name. True when the transfer reported success.
  std::function<bool(const std::string& description, const std::string& directory)> receive;
  ReplyUnpack unpack;
  std::string work_directory;  // host path
  std::uint8_t node = 1;
  std::string packet_name;  // the BBS's packet name; cut to 8 for the reply files
  // The caller may change areas offline (noconfig off): the BlueWave offline configuration,
  // the QWKE reader's TODOOR.EXT.
  bool offline_config = false;
};

// Receives and unpacks the reply archive of `archive_extension` ("REP" or "NEW"). When
// the archive is missing, shows `missing_text`, logs `missing_log` (when not empty), and
// returns false. An archive that unpacks past the unpack limits is refused: the caller is
// told, the upload is finished (FinishUpload: kept in "bad", totals logged) and false
// returned. On true, `dir` holds the upload directory with the unpacked files and
// `archive` the received archive's path. Every prompt comes after the clean-up, so a
// caller who hangs up there loses nothing.
bool ReceiveAndUnpack(ReplyUploadJob& job, ReplyKind kind, const std::string& archive_extension,
                      const std::string& missing_text, const std::string& missing_log, UploadDirectory* dir,
                      std::string* archive);

// The end of every upload that found its archive: the archive is kept in the bad folder
// when the reporter counted anything not posted; the totals are logged; the upload
// directory is removed. Called before the caller is asked for any key: a hang-up at that
// prompt ends the door on the spot.
void FinishUpload(ReplyUploadJob& job, ReplyReporter& reporter, const UploadDirectory& dir,
                  const std::string& archive);

}  // namespace plim
