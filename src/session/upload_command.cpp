#include "session/upload_command.h"

#include "packets/archiver.h"
#include "packets/bluewave_reply_import.h"
#include "packets/packet_writer.h"
#include "packets/qwk_reply_import.h"
#include "packets/seen_replies.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "session/archiver_programs.h"

namespace plim {

namespace {

// The transfer receives into the upload directory: the driver runs there; the door's
// current directory is never changed.
bool ReceiveWithTransfer(Session& s, const std::string& description, const std::string& directory) {
  return s.transfer().ReceiveFiles(description, s.caller_settings.protocol, {}, directory);
}

}  // namespace

std::string ReplyPacketName(const Session& s) {
  return PacketRootName(s.menu.rootname.empty() ? s.bbs.params.packet_name : s.menu.rootname);
}

void UploadCommand(Session& session) {
  // The reply is unpacked with the caller's archiver: he hears before uploading that it is gone.
  if (!ArchiverReady(session, /*for_upload=*/true)) return;
  RunUploadCommand(session);
}

void RunUploadCommand(Session& s, std::function<bool(const std::string&, const std::string&)> receive) {
  s.io.LogLine("Uploaded messages");
  if (!s.has_area() || (!receive && !s.has_transfer())) return;
  const bool qwk = s.menu.packet_kind == PacketKind::kQwk;
  if (!receive) {
    receive = [&s](const std::string& d, const std::string& dir) { return ReceiveWithTransfer(s, d, dir); };
  }
  ReplyReporter reporter([&s](const std::string& line) { s.io.OutLine(line); }, s.io);
  ReplyImportContext ctx(s.bbs, s.area(), s.caller_settings, s.Caller(), s.Diagnostics(), s.clock(),
                         reporter);
  ctx.gateway = GatewaySettings{s.config.uucp_base, s.config.uucp_gate, s.config.uucp_address};
  ctx.door_address = NetAddress{static_cast<std::uint16_t>(s.config.main_zone),
                                static_cast<std::uint16_t>(s.config.main_net),
                                static_cast<std::uint16_t>(s.config.main_node), 0};
  SeenReplies seen(s.file_system(), JoinPath(s.start_directory, kSeenRepliesFileName), s.caller_settings.name,
                   s.clock(), s.io);
  ctx.seen = &seen;
  ctx.debug = s.config.debug;
  ctx.line_lost = [&s] { return !s.io.CarrierPresent(); };
  ReplyUploadJob job{s.io.view(),
                     s.io,
                     std::move(receive),
                     ReplyUnpack{s.file_system(), qwk ? s.plain_runner() : s.session_runner(),
                                 ArchiverSettingsFrom(s.config), s.caller_settings.archiver,
                                 s.archivers.unarchiver_path, UnpackLimitsFrom(s.config)},
                     s.WorkDirectoryHost(),
                     s.user.node,
                     ReplyPacketName(s),
                     !s.config.no_config};
  if (qwk)
    ImportQwkReply(job, ctx);
  else
    ImportBlueWaveReply(job, ctx);
  // An import stopped by a lost line ends the session as carrier loss does anywhere else.
  if (ctx.interrupted()) s.io.TimeCheck();
}

}  // namespace plim
