// Test helper: a fixture BBS written into a temporary directory and loaded as the door
// loads it (PrmSource over the fixture's settings).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bbsdata/bbs_data.h"
#include "common/log_sink.h"
#include "fixture/fixture_builder.h"
#include "fixture/fixture_host_toml.h"
#include "platform/clock.h"
#include "platform/host_files.h"
#include "support/temp_dir.h"

namespace plim::test {

// Loads a built fixture's BBS files as the door does: parameters, areas and classes.
// Failures are test failures.
inline void LoadFixtureBbs(BbsSource&& source, BbsData& bbs, LogSink& log) {
  ASSERT_FALSE(TryLoadBbsParameters(source, bbs).has_value());
  ASSERT_FALSE(TryLoadAreaIndex(source, bbs, log).has_value());
  ASSERT_FALSE(TryLoadAccessClasses(source, bbs).has_value());
}
inline void LoadFixtureBbs(const BuiltFixture& built, BbsData& bbs, LogSink& log) {
  LoadFixtureBbs(PrmSource(HostFileSystem(), built.prm_door_path, built.last_user_door_path, built.drives),
                 bbs, log);
}
// The same for a fixture of either form (max.prm or the TOML form).
inline void LoadFixtureBbs(const BuiltFixture& built, BbsData& bbs, LogSink& log, Clock& clock) {
  auto source = MakeFixtureSource(HostFileSystem(), built, clock, log);
  LoadFixtureBbs(std::move(*source), bbs, log);
}

struct LoadedBbs {
  TempDir dir;
  FakeClock clock{1700000000};
  BuiltFixture built;
  std::unique_ptr<PrmSource> source;
  BbsData bbs{HostFileSystem()};
  RecordingLogSink log;

  // Builds `description`; loads parameters, areas and classes (and node's last user when
  // node != 0). Failures are test failures.
  void Build(const std::string& description, std::uint8_t node = 0) {
    auto b = BuildFixtureBbsFromText(description, dir.path(), clock);
    ASSERT_TRUE(b.ok()) << b.status().ToString();
    built = *b;
    LoadFixtureBbs(built, bbs, log);
    if (::testing::Test::HasFatalFailure()) return;
    source = std::make_unique<PrmSource>(HostFileSystem(), built.prm_door_path, built.last_user_door_path,
                                         built.drives);
    if (node != 0) {
      ASSERT_FALSE(TryLoadLastUser(*source, bbs, node).has_value());
    }
  }
};

}  // namespace plim::test
