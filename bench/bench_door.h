// What the reply benchmarks share: a built fixture BBS loaded as the door loads it, with the
// door's file layer, base factory and area over it; and one upload's import context for the
// caller Joe User (level 10) with his record of posted replies.
#pragma once

#include <memory>
#include <string>

#include "bbsdata/bbs_data.h"
#include "bbsdata/message_base_factory.h"
#include "bbsdata/open_area.h"
#include "common/log_sink.h"
#include "common/shared_file.h"
#include "fixture/fixture_builder.h"
#include "fixture/fixture_host_toml.h"
#include "packets/reply_context.h"
#include "packets/reply_reporter.h"
#include "packets/seen_replies.h"
#include "platform/clock.h"
#include "platform/host_files.h"

namespace plim::bench {

struct BenchDoor {
  std::unique_ptr<Clock> clock = MakeSystemClock();
  RecordingLogSink log;
  BbsData bbs{HostFileSystem()};
  std::unique_ptr<SharedFiles> files;
  std::unique_ptr<StandardBaseFactory> factory;
  std::unique_ptr<CurrentArea> area;
  bool loaded = false;

  explicit BenchDoor(const BuiltFixture& built) {
    auto source = MakeFixtureSource(HostFileSystem(), built, *clock, log);
    loaded = !TryLoadBbsParameters(*source, bbs) && !TryLoadAreaIndex(*source, bbs, log) &&
             !TryLoadAccessClasses(*source, bbs);
    files = std::make_unique<SharedFiles>(HostFileSystem(), built.drives, *clock);
    factory = std::make_unique<StandardBaseFactory>(*files);
    area = std::make_unique<CurrentArea>(bbs, *factory, BbsDiagnostics{log, false, nullptr});
  }
  // The host path of area `a`'s base.
  std::string BasePath(int a) const {
    AreaInfo info;
    (void)bbs.areas.ReadArea(static_cast<std::uint16_t>(a), &info);
    return bbs.paths.ToHost(info.path);
  }
};

struct BenchUpload {
  UserSettings settings;
  ReplyReporter reporter;
  std::unique_ptr<SeenReplies> seen;
  std::unique_ptr<ReplyImportContext> ctx;

  BenchUpload(BenchDoor& door, const std::string& seen_path)
      : settings(Caller()), reporter([](const std::string&) {}, door.log) {
    CallerAccess caller{settings.name, settings.alias, 0, false};
    ctx =
        std::make_unique<ReplyImportContext>(door.bbs, *door.area, settings, caller,
                                             BbsDiagnostics{door.log, false, nullptr}, *door.clock, reporter);
    ctx->door_address = NetAddress{1, 100, 7, 0};
    seen = std::make_unique<SeenReplies>(HostFileSystem(), seen_path, settings.name, *door.clock, door.log);
    ctx->seen = seen.get();
  }

 private:
  static UserSettings Caller() {
    UserSettings s;
    s.name = "Joe User";
    s.level = 10;
    return s;
  }
};

}  // namespace plim::bench
