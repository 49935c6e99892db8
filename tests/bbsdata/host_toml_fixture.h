// Test helper: a fixture BBS in either form, found the way the door finds it (its
// fixture.ini read as plim.ini, the source chosen by ChooseBbsSource) and loaded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bbsdata/bbs_data.h"
#include "bbsdata/bbs_source_select.h"
#include "common/log_sink.h"
#include "config/door_config.h"
#include "config/host_config.h"
#include "fixture/fixture_builder.h"
#include "platform/clock.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim::test {

// A clock whose sleeps run a callback (a rewrite finishing while the door waits).
class SleepHookClock : public FakeClock {
 public:
  SleepHookClock() : FakeClock(1700000000) {}
  void SleepMs(int ms) override {
    ++sleeps;
    FakeClock::SleepMs(ms);
    if (on_sleep) on_sleep(sleeps);
  }
  int sleeps = 0;
  std::function<void(int)> on_sleep;
};

struct HostBbs {
  TempDir dir;
  SleepHookClock clock;
  BuiltFixture built;
  DoorConfig door;
  HostConfig host;
  BbsSourceChoice choice;
  BbsData bbs{HostFileSystem()};
  RecordingLogSink log;

  // Builds `description` under dir/bbs and chooses the source from its fixture.ini.
  void Build(const std::string& description) {
    auto b = BuildFixtureBbsFromText(description, dir.Sub("bbs"), clock);
    ASSERT_TRUE(b.ok()) << b.status().ToString();
    built = *b;
    const std::string ini = JoinPath(built.output_dir, "fixture.ini");
    door = LoadDoorConfig(HostFileSystem(), ini, dir.path());
    host = LoadHostConfig(HostFileSystem(), ini);
    Choose(HostEnvironment{"", "", dir.path()});
  }
  void Choose(const HostEnvironment& env) {
    choice = ChooseBbsSource(HostFileSystem(), door, host, env, clock, log, AreaFilesRetry{5, 10});
    ASSERT_TRUE(choice.source);
  }
  // Loads parameters, areas, classes and (node != 0) the node's last user.
  void Load(std::uint8_t node = 0) {
    ASSERT_FALSE(TryLoadBbsParameters(*choice.source, bbs).has_value());
    ASSERT_FALSE(TryLoadAreaIndex(*choice.source, bbs, log).has_value());
    ASSERT_FALSE(TryLoadAccessClasses(*choice.source, bbs).has_value());
    if (node != 0) {
      ASSERT_FALSE(TryLoadLastUser(*choice.source, bbs, node).has_value());
    }
  }
};

}  // namespace plim::test
