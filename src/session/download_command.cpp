#include "session/download_command.h"

#include <cctype>

#include "common/strings.h"
#include "doorenv/node_control.h"
#include "packets/archiver.h"
#include "packets/bluewave_writer.h"
#include "packets/pack_mail.h"
#include "packets/packet_send.h"
#include "packets/qwk_writer.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/owned_directory.h"
#include "platform/process_end.h"
#include "session/archiver_programs.h"
#include "session/config_menu.h"
#include "session/main_menu.h"
#include "session/work_directory.h"

namespace plim {

namespace {

constexpr int kWorkDirectoryMissingLevel = 255;

void ShowFailure(DoorIo& io, const char* text) {
  io.OutLine(text);
  io.OutLine();
  io.PressAnyKey();
}

std::string RootnameOf(const Session& s) {
  return s.menu.rootname.empty() ? s.bbs.params.packet_name : s.menu.rootname;
}

PacketBulletins BulletinsOf(const Session& s) {
  PacketBulletins b;
  ApplyBulletinConfig(s.config, s.start_directory, &b);
  b.want_welcome = s.caller_settings.include_welcome != 0;
  b.want_latest = s.caller_settings.include_latest != 0;
  b.want_logoff = s.caller_settings.include_logoff != 0;
  b.want_files = s.caller_settings.include_new_files != 0;
  return b;
}

// The files no packet ever holds, whatever a setting names: the door's own (its settings,
// every caller's record, the node control files, its logs), and the archive's name.
PacketExtraRules ExtraRulesOf(Session& s) {
  PacketExtraRules rules;
  std::vector<std::string> own = {s.StartPath(kDoorConfigFile), CallerSettingsPath(s.start_directory),
                                  s.StartPath(kDebugTraceFileName), s.io.DoorLogPath(), s.io.ErrorLogPath()};
  for (const DirEntry& e : s.file_system().FindFiles(s.start_directory, kNodeControlFilePattern))
    own.push_back(s.StartPath(e.name));
  for (const std::string& path : own) {
    if (std::optional<FileIdentity> id = s.file_system().IdentityOf(path)) rules.door_files.push_back(*id);
  }
  rules.reserved_names.push_back(s.menu.packet_file_name);
  return rules;
}

// Logs what could not be written after the packet arrived; true when something was.
bool LogCommitFailures(DoorIo& io, const CommitFailures& failures) {
  for (const std::string& f : failures) io.LogLine(f);
  return !failures.empty();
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
  return MailScope{
      session.bbs,
      session.area(),
      session.caller_settings,
      session.caller_settings.level,
      session.Caller(),
      session.Diagnostics(),
      session.config.set_last_read,
      session.menu.packet_kind == PacketKind::kQwk ? PacketFormat::kQwk : PacketFormat::kBlueWave};
}

std::unique_ptr<PacketWriter> MakePacketWriter(Session& s, MailScope& scope, const std::string& work) {
  const std::string attach =
      s.bbs.params.attach_directory.empty()
          ? std::string()
          : s.file_system().ResolveCase(s.bbs.paths.ToHost(s.bbs.params.attach_directory));
  if (s.menu.packet_kind == PacketKind::kQwk) {
    QwkPacketSettings q;
    q.work_directory = work;
    q.bbs_name = s.user.bbs_name;
    q.sysop_name = s.user.sysop_name;
    q.packet_name = RootnameOf(s);
    q.date_text = s.io.DateText();
    q.time_text = s.io.TimeText();
    q.caller = PacketCallerFrom(scope);
    q.bulletins = BulletinsOf(s);
    q.extra_rules = ExtraRulesOf(s);
    q.attach_directory = attach;
    q.bbs_areas = AllPacketAreas(scope);
    q.qwke = s.caller_settings.WantsQwke();
    ApplyDoorConfig(s.config, &q);
    return std::make_unique<QwkPacketWriter>(s.file_system(), std::move(q), s.io);
  }
  BlueWavePacketSettings b;
  b.work_directory = work;
  b.packet_name = RootnameOf(s);
  b.bbs_name = s.user.bbs_name;
  b.sysop_name = s.user.sysop_name;
  b.caller = PacketCallerFrom(scope);
  b.bulletins = BulletinsOf(s);
  b.extra_rules = ExtraRulesOf(s);
  b.attach_directory = attach;
  b.bbs_areas = AllPacketAreas(scope);
  ApplyDoorConfig(s.config, &b);
  return std::make_unique<BlueWavePacketWriter>(s.file_system(), std::move(b), s.io);
}

SendFileFunction SessionSendFile(Session& session) {
  return [&session](const std::string& name) {
    return session.has_transfer() && session.transfer().SendFile(name, session.caller_settings.protocol);
  };
}

void DownloadCommand(Session& session, bool all_bases) {
  DownloadCommand(session, all_bases, SessionSendFile(session));
}

namespace {

// The packet from the work directory to the caller: build, archive, send, then (only when
// it arrived) the pointers and received marks. Returns true when the caller chose to be
// logged off after a good transfer.
bool BuildAndSend(Session& session, MailScope& scope, const ScanResult& scan, std::int32_t base,
                  const std::string& work, const SendFileFunction& send_file) {
  DoorIo& io = session.io;
  const bool qwk = session.menu.packet_kind == PacketKind::kQwk;
  std::unique_ptr<PacketWriter> writer = MakePacketWriter(session, scope, work);
  Result<PackResult> packed =
      PackMail(io.view(), scope, *writer, qwk ? PacketFormat::kQwk : PacketFormat::kBlueWave, scan,
               session.menu.all_bases, base, session.menu.packet_limit);
  if (!packed.ok()) {
    io.LogLine("The packet could not be written: " + packed.status().ToString());
    CleanWorkDirectory(session.file_system(), work);
    ShowFailure(io, "Error During Package Compression.");
    return false;
  }

  io.ClearScreen();
  io.OutLine("Archiving your package...Please Wait...");
  io.OutLine();
  ArchiveJob job;
  job.archiver_path = session.archivers.archiver_path;
  job.archiver_code = session.caller_settings.archiver;
  job.archive_name = session.menu.packet_file_name;
  job.list_name = writer->ListFileName();
  job.work_directory = work;
  const ArchiveOutcome archived =
      ArchivePacket(session.file_system(), session.plain_runner(), ArchiverSettingsFrom(session.config), job);
  if (!archived) {
    for (const std::string& line : ArchiverFailureLines(archived, session.archivers.archiver_path))
      io.LogLine(line);
    CleanWorkDirectory(session.file_system(), work);
    io.OutLine("Error During Package Compression.");
    io.OutLine("The sysop can find the reason in the log.");
    io.OutLine();
    io.PressAnyKey();
    return false;
  }

  const std::string archive =
      session.file_system().ResolveCase(JoinPath(work, session.menu.packet_file_name));
  // On line: the caller's carrier is still there (always, in a local session).
  const bool sent = SendPacket(session.file_system(), archive, io.CarrierPresent(), send_file);
  CleanWorkDirectory(session.file_system(), work);
  if (!sent) {
    io.LogLine("Result of transfer:BAD");
    // A caller who hung up is not kept waiting for a key: the session ends as carrier loss
    // ends it anywhere else.
    if (!io.CarrierPresent()) io.TimeCheck();
    ShowFailure(io, "It appears there was an error.");
    return false;
  }
  // The packet arrived: now the packed mail counts as read and the sent files as received.
  bool unsaved = LogCommitFailures(io, CommitLastRead(scope, packed->last_read));
  unsaved = LogCommitFailures(io, CommitReceivedMarks(scope, packed->received)) || unsaved;
  io.LogLine("Result of transfer:OK");
  if (unsaved) {
    io.OutLine();
    io.OutLine("Your packet was sent, but the BBS's files could not be updated: the same");
    io.OutLine("mail may come again next time. The sysop can find the reason in the log.");
    io.OutLine();
    if (!session.menu.logoff_after_download) io.PressAnyKey();
  }
  return session.menu.logoff_after_download;
}

}  // namespace

void DownloadCommand(Session& session, bool all_bases, const SendFileFunction& send_file) {
  DoorIo& io = session.io;
  // The caller's archiver may have gone since start-up: he hears so before anything else.
  if (!ArchiverReady(session, /*for_upload=*/false)) return;
  MailScope scope = MailScopeOf(session);
  const std::uint16_t area_count = session.bbs.areas.AreaCount();

  std::int32_t base = 1;
  ScanResult scan;
  if (all_bases) {
    session.menu.all_bases = true;
    scan = ScanMail(io.view(), scope, true, base, session.menu.packet_limit);
  } else {
    session.menu.all_bases = false;
    io.ClearScreen();
    io.OutText("Download which base # ? ");
    const std::string answer = io.PromptNumber(3, "");
    base = ParseBaseNumber(answer, area_count);
    if (base == 0 && !Trim(answer).empty()) {
      io.OutLine();
      io.OutLine("There is no message area " + Trim(answer) + " (the areas are 1 to " + IntToStr(area_count) +
                 ").");
      io.OutLine();
      io.PressAnyKey();
      return;
    }
    if (base != 0) scan = ScanMail(io.view(), scope, false, base, session.menu.packet_limit);
  }
  if (!scan.has_mail) return;

  const bool qwk = session.menu.packet_kind == PacketKind::kQwk;
  io.OutText(qwk ? "Do you want to download these messages in QWK format ? "
                 : "Do you want to download these messages in BlueWave format ? ");
  if (!AskYesNo(io)) return;
  io.OutLine();
  io.OutText("Automatic LOGOFF after download (y/N) ?");
  session.menu.logoff_after_download = AskYesNo(io);
  io.LogLine(qwk ? "QWK Download" : "BlueWave Download");

  io.ClearScreen();
  const std::string work = session.WorkDirectoryHost();
  if (work.empty() ||
      !session.file_system().OpenOwnedDirectory(work).ok()) {  // never a link: it is emptied afterwards
    io.ErrorLog("Couldn't change to work directory " + session.work_directory, kWorkDirectoryMissingLevel,
                true);
    return;  // not reached: a fatal ErrorLog ends the door
  }

  bool log_off = false;
  try {
    log_off = BuildAndSend(session, scope, scan, base, work, send_file);
  } catch (const ProcessEnd& end) {
    // The session ends in the middle of the download (carrier lost, time up, the sysop):
    // say so, and leave no piece of the packet in the node's directory. The end goes on.
    io.LogLine("Download broken off (" + (end.reason.empty() ? std::string("session ended") : end.reason) +
               "); the packet was removed");
    CleanWorkDirectory(session.file_system(), work);
    throw;
  }
  if (log_off) {
    io.HangUp();
    EndProcess(0, "logoff after download");
  }
}

}  // namespace plim
