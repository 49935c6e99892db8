#include "session/download_command.h"

#include <cctype>

#include "common/strings.h"
#include "packets/archiver.h"
#include "packets/bluewave_writer.h"
#include "packets/pack_mail.h"
#include "packets/qwk_writer.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/process_end.h"
#include "session/config_menu.h"
#include "session/main_menu.h"

namespace plim {

namespace {

constexpr int kWorkDirectoryMissingLevel = 255;

void ShowFailure(DoorIo& io, const char* text) {
  io.OutLine(text);
  io.OutLine();
  io.PressAnyKey();
}

std::string RootnameOf(const Session& s) {
  return s.rootname.empty() ? s.bbs.params.packet_name : s.rootname;
}

PacketBulletins BulletinsOf(const Session& s) {
  PacketBulletins b;
  b.want_welcome = s.caller_settings.include_welcome != 0;
  b.want_latest = s.caller_settings.include_latest != 0;
  b.want_logoff = s.caller_settings.include_logoff != 0;
  b.want_files = s.caller_settings.include_new_files != 0;
  return b;
}

}  // namespace

std::int32_t ParseBaseNumber(const std::string& answer, std::uint16_t area_count) {
  const std::string text = Trim(answer);
  if (text.empty()) return 0;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  const std::int32_t n = StrToInt(text);
  return n >= 1 && n <= area_count ? n : 0;
}

MailScope MailScopeOf(Session& session) {
  return MailScope{session.bbs,
                   session.area(),
                   session.caller_settings,
                   session.caller_settings.level,
                   session.Caller(),
                   session.Diagnostics(),
                   session.config.set_last_read};
}

std::unique_ptr<PacketWriter> MakePacketWriter(Session& s, MailScope& scope, const std::string& work) {
  const std::string attach = s.bbs.params.attach_directory.empty()
                                 ? std::string()
                                 : ResolveCase(s.bbs.paths.ToHost(s.bbs.params.attach_directory));
  if (s.packet_kind == PacketKind::kQwk) {
    QwkPacketSettings q;
    q.work_directory = work;
    q.bbs_name = s.user.bbs_name;
    q.sysop_name = s.user.sysop_name;
    q.packet_name = RootnameOf(s);
    q.date_text = s.io.DateText();
    q.time_text = s.io.TimeText();
    q.caller = PacketCallerFrom(scope);
    q.bulletins = BulletinsOf(s);
    q.attach_directory = attach;
    q.bbs_areas = AllPacketAreas(scope);
    ApplyDoorConfig(s.config, &q);
    return std::make_unique<QwkPacketWriter>(std::move(q), s.io);
  }
  BlueWavePacketSettings b;
  b.work_directory = work;
  b.packet_name = RootnameOf(s);
  b.bbs_name = s.user.bbs_name;
  b.sysop_name = s.user.sysop_name;
  b.caller = PacketCallerFrom(scope);
  b.bulletins = BulletinsOf(s);
  b.attach_directory = attach;
  b.bbs_areas = AllPacketAreas(scope);
  ApplyDoorConfig(s.config, &b);
  return std::make_unique<BlueWavePacketWriter>(std::move(b), s.io);
}

SendFileFunction SessionSendFile(Session& session) {
  return [&session](const std::string& name) {
    return session.has_transfer() && session.transfer().SendFile(name, session.caller_settings.protocol);
  };
}

void DownloadCommand(Session& session, bool all_bases) {
  DownloadCommand(session, all_bases, SessionSendFile(session));
}

void DownloadCommand(Session& session, bool all_bases, const SendFileFunction& send_file) {
  DoorIo& io = session.io;
  MailScope scope = MailScopeOf(session);
  const std::uint16_t area_count = session.bbs.areas.AreaCount();

  std::int32_t base = 1;
  ScanResult scan;
  if (all_bases) {
    session.all_bases = true;
    scan = ScanMail(io, scope, true, base, session.packet_limit);
  } else {
    session.all_bases = false;
    io.ClearScreen();
    io.OutText("Download which base # ? ");
    const std::string answer = io.PromptNumber(3, "");
    base = ParseBaseNumber(answer, area_count);
    if (base == 0 && !Trim(answer).empty()) {
      io.OutLine();
      io.OutLine("There is no message area " + Trim(answer) + " (the areas are 1 to " + IntToStr(area_count) + ").");
      io.OutLine();
      io.PressAnyKey();
      return;
    }
    if (base != 0) scan = ScanMail(io, scope, false, base, session.packet_limit);
  }
  if (!scan.has_mail) return;

  const bool qwk = session.packet_kind == PacketKind::kQwk;
  io.OutText(qwk ? "Do you want to download these messages in QWK format ? "
                 : "Do you want to download these messages in BlueWave format ? ");
  if (!AskYesNo(io)) return;
  io.OutLine();
  io.OutText("Automatic LOGOFF after download (y/N) ?");
  session.logoff_after_download = AskYesNo(io);
  io.LogLine(qwk ? "QWK Download" : "BlueWave Download");

  io.ClearScreen();
  const std::string work = session.WorkDirectoryHost();
  if (work.empty() || !IsDirectory(work)) {
    io.ErrorLog("Couldn't change to work directory " + session.work_directory, kWorkDirectoryMissingLevel, true);
    return;  // not reached: a fatal ErrorLog ends the door
  }

  std::unique_ptr<PacketWriter> writer = MakePacketWriter(session, scope, work);
  Result<PackResult> packed = PackMail(io, scope, *writer, qwk ? PacketFormat::kQwk : PacketFormat::kBlueWave,
                                       scan, session.all_bases, base, session.packet_limit);
  if (!packed.ok()) {
    io.LogLine("The packet could not be written: " + packed.status().ToString());
    CleanWorkDirectory(work);
    ShowFailure(io, "Error During Package Compression.");
    return;
  }

  io.ClearScreen();
  io.OutLine("Archiving your package...Please Wait...");
  io.OutLine();
  ArchiveJob job;
  job.archiver_path = session.archiver_path;
  job.archiver_code = session.caller_settings.archiver;
  job.archive_name = session.packet_file_name;
  job.list_name = writer->ListFileName();
  job.work_directory = work;
  const bool archived = !job.archive_name.empty() &&
                        ArchivePacket(session.plain_runner(), ArchiverSettingsFrom(session.config), job);
  if (!archived) {
    CleanWorkDirectory(work);
    ShowFailure(io, "Error During Package Compression.");
    return;
  }

  const std::string archive = ResolveCase(JoinPath(work, session.packet_file_name));
  // On line: the caller's carrier is still there (always, in a local session).
  const bool online = io.CarrierPresent();
  const bool sent = SendPacket(archive, online, send_file);
  CleanWorkDirectory(work);
  if (!sent) {
    io.LogLine("Result of transfer:BAD");
    ShowFailure(io, "It appears there was an error.");
    return;
  }
  // The packet arrived: now the packed mail counts as read.
  CommitLastRead(scope, packed->last_read);
  io.LogLine("Result of transfer:OK");
  if (session.logoff_after_download) {
    io.HangUp();
    EndProcess(0, "logoff after download");
  }
}

}  // namespace plim
