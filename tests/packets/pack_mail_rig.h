// Test rig for the mail scan and the packer: a fixture BBS written to a temporary
// directory and loaded as the door loads it, its one open area over the real message
// bases, a caller's settings with tags, and a DoorIo over fakes (a local session unless
// asked otherwise) whose caller output is collected.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bbsdata/bbs_data.h"
#include "bbsdata/bbs_fixture.h"
#include "bbsdata/message_base_factory.h"
#include "bbsdata/open_area.h"
#include "common/log_sink.h"
#include "common/shared_file.h"
#include "doorenv/caller_settings.h"
#include "fixture/fixture_builder.h"
#include "packets/bluewave_writer.h"
#include "packets/mail_scan.h"
#include "packets/pack_mail.h"
#include "packets/qwk_writer.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"
#include "terminal/door_io_rig.h"

namespace plim::test {

struct MailRig {
  TempDir dir;
  IoRig io_rig{true};  // remote: the caller's output is recorded by the fake connection
  BuiltFixture built;
  std::unique_ptr<PrmSource> source;
  BbsData bbs{HostFileSystem()};
  RecordingLogSink log;
  std::unique_ptr<SharedFiles> files;
  std::unique_ptr<StandardBaseFactory> factory;
  std::unique_ptr<CurrentArea> area;
  UserSettings settings;
  bool debug = false;
  bool set_last_read = true;
  // Where the bases are read and the packet written (set before Build).
  FileSystem* file_system = &HostFileSystem();

  DoorIo& io() { return *io_rig.io; }
  std::string work() const { return JoinPath(dir.path(), "work"); }

  // Builds and loads `description`; the caller is "Joe User" alias "Joe" at level 10.
  void Build(const std::string& description) {
    auto b = BuildFixtureBbsFromText(description, JoinPath(dir.path(), "bbs"), io_rig.clock);
    ASSERT_TRUE(b.ok()) << b.status().ToString();
    built = *b;
    source = std::make_unique<PrmSource>(HostFileSystem(), built.prm_door_path, built.last_user_door_path,
                                         built.drives);
    LoadFixtureBbs(built, bbs, log);
    if (::testing::Test::HasFatalFailure()) return;
    files = std::make_unique<SharedFiles>(*file_system, built.drives, io_rig.clock, &log);
    factory = std::make_unique<StandardBaseFactory>(*files);
    area = std::make_unique<CurrentArea>(bbs, *factory, BbsDiagnostics{log, debug, nullptr});
    settings.name = "Joe User";
    settings.alias = "Joe";
    settings.level = 10;
    ASSERT_TRUE(MakeDirectories(work()).ok());
  }

  void TagAll() {
    for (int i = 1; i <= bbs.areas.AreaCount(); ++i) settings.SetTagged(i, true);
  }

  MailScope Scope(bool privileged = false) {
    CallerAccess caller;
    caller.name = settings.name;
    caller.alias = settings.alias;
    caller.privileged = privileged;
    return MailScope{
        bbs, *area, settings, settings.level, caller, BbsDiagnostics{log, debug, nullptr}, set_last_read};
  }

  std::uint32_t LastRead(int n) {
    area->OpenArea(static_cast<std::int16_t>(n));
    return area->GetCallerLastRead();
  }
  void SetLastRead(int n, std::uint32_t v) {
    area->OpenArea(static_cast<std::int16_t>(n));
    area->SetCallerLastRead(v, true);
  }
  // What the caller was sent since the last call.
  std::string Output() { return io_rig.conn.TakeOutput(); }
};

// A writer of format `f` for the rig's packet "MUFFIN" in its work directory.
inline std::unique_ptr<PacketWriter> MakeWriter(PacketFormat f, MailRig& rig, MailScope& scope) {
  if (f == PacketFormat::kQwk) {
    QwkPacketSettings q;
    q.work_directory = rig.work();
    q.packet_name = "MUFFIN";
    q.caller = PacketCallerFrom(scope);
    q.bbs_areas = AllPacketAreas(scope);
    return std::make_unique<QwkPacketWriter>(*rig.file_system, q, rig.log);
  }
  BlueWavePacketSettings b;
  b.work_directory = rig.work();
  b.packet_name = "MUFFIN";
  b.caller = PacketCallerFrom(scope);
  b.bbs_areas = AllPacketAreas(scope);
  return std::make_unique<BlueWavePacketWriter>(*rig.file_system, b, rig.log);
}

}  // namespace plim::test
