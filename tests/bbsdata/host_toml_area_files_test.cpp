// ng_marea.idx/.dat caught while another node rewrites them: read again until they agree,
// then reported.
#include <gtest/gtest.h>

#include "bbsdata/host_area_files.h"
#include "host_toml_fixture.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

// Builds a three-area BBS in the TOML form, spoils or removes one of its two area files, and loads
// the area index through the chosen source. A hook on the fake clock stands in for the other node:
// it can put the complete file back during a wait between reads. Each damage runs twice, once
// repaired in time and once left as it is. The parameters must be loaded before the area index,
// and the last test calls the consistency check directly on bytes.
const char kBbs[] =
    "form toml\nclass Normal 10\narea One\n  access Normal\narea Two\n  access Normal\n"
    "  desc A longer description so that the heap is not tiny\narea Three\n  access Normal\n";

// A null spoil means that the file is removed instead of rewritten.
struct Damage {
  const char* name;
  const char* file;  // "idx" or "dat"
  // The spoiled content from the complete one.
  Bytes (*spoil)(const Bytes&);
};

const Damage kDamages[] = {
    {"index empty", "idx", [](const Bytes&) { return Bytes(); }},
    {"index ends inside an entry", "idx", [](const Bytes& b) { return Bytes(b.begin(), b.end() - 7); }},
    {"data empty", "dat", [](const Bytes&) { return Bytes(); }},
    {"data cut inside the last record", "dat", [](const Bytes& b) { return Bytes(b.begin(), b.end() - 3); }},
    {"data cut to its identifier", "dat", [](const Bytes& b) { return Bytes(b.begin(), b.begin() + 4); }},
    {"data without identifier", "dat",
     [](const Bytes& b) {
       // Flipping all bits of one byte is sure to give a different identifier while the length
       // stays right.
       Bytes c = b;
       c[0] ^= 0xFF;
       return c;
     }},
    {"data missing", "dat", nullptr},
    {"index missing", "idx", nullptr},
};

class HostAreaFilesTest : public ::testing::TestWithParam<Damage> {};

TEST_P(HostAreaFilesTest, CaughtShortThenComplete) {
  const Damage& d = GetParam();
  test::HostBbs fx;
  fx.Build(kBbs);
  ASSERT_FALSE(TryLoadBbsParameters(*fx.choice.source, fx.bbs).has_value());
  const std::string path = JoinPath(fx.built.temp_dir_host, std::string("ng_marea.") + d.file);
  // The good bytes are kept both as input for spoil and for the hook, which writes them back.
  auto complete = ReadWholeFile(path);
  ASSERT_TRUE(complete.ok());
  if (d.spoil) {
    ASSERT_TRUE(WriteWholeFile(path, d.spoil(*complete)).ok());
  } else {
    ASSERT_TRUE(RemoveFile(path).ok());
  }
  // The other node finishes its rewrite during the second wait.
  fx.clock.on_sleep = [&](int n) {
    if (n == 2) {
      ASSERT_TRUE(WriteWholeFile(path, *complete).ok());
    }
  };
  EXPECT_FALSE(TryLoadAreaIndex(*fx.choice.source, fx.bbs, fx.log).has_value());
  EXPECT_EQ(fx.clock.sleeps, 2);
  EXPECT_EQ(fx.bbs.areas.AreaCount(), 3u);
  AreaInfo two;
  EXPECT_TRUE(fx.bbs.areas.ReadArea(2, &two));
  EXPECT_EQ(two.name, "Two");
  // A load that recovers leaves no trace in the log; only giving up is reported.
  EXPECT_TRUE(fx.log.lines.empty());
}

TEST_P(HostAreaFilesTest, NeverCompleteIsReportedAndEndsTheDoor) {
  const Damage& d = GetParam();
  test::HostBbs fx;
  fx.Build(kBbs);
  ASSERT_FALSE(TryLoadBbsParameters(*fx.choice.source, fx.bbs).has_value());
  const std::string path = JoinPath(fx.built.temp_dir_host, std::string("ng_marea.") + d.file);
  auto complete = ReadWholeFile(path);
  ASSERT_TRUE(complete.ok());
  if (d.spoil) {
    ASSERT_TRUE(WriteWholeFile(path, d.spoil(*complete)).ok());
  } else {
    ASSERT_TRUE(RemoveFile(path).ok());
  }
  auto f = TryLoadAreaIndex(*fx.choice.source, fx.bbs, fx.log);
  ASSERT_TRUE(f.has_value());
  const bool missing_data = !d.spoil && std::string(d.file) == "dat";
  // A data file that never opens is the fatal entry of the table; the rest end with 100.
  if (missing_data)
    EXPECT_TRUE(f->fatal);
  else
    EXPECT_EQ(f->exit_code, 100);
  // Only a removed file counts as a failure to open. Spoiled bytes give kAreaIndexRead whichever
  // of the two files they are in.
  EXPECT_EQ(f->kind, missing_data
                         ? BbsFailureKind::kAreaDataOpen
                         : (!d.spoil ? BbsFailureKind::kAreaIndexOpen : BbsFailureKind::kAreaIndexRead));
  EXPECT_EQ(fx.clock.sleeps, 4);  // five reads (the fixture's retry setting), four waits
  ASSERT_EQ(fx.log.lines.size(), 1u);
  // The line names the index file even when the data file was the damaged one.
  EXPECT_NE(fx.log.lines[0].find("ng_marea.idx"), std::string::npos) << fx.log.lines[0];
  EXPECT_NE(fx.log.lines[0].find("after 5 reads"), std::string::npos) << fx.log.lines[0];
}

INSTANTIATE_TEST_SUITE_P(Damages, HostAreaFilesTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& i) {
                           std::string n;
                           // Test names may hold only letters, digits and underscores, so "data
                           // empty" becomes data_empty. The names must also stay unique after this
                           // change.
                           for (const char* c = i.param.name; *c; ++c)
                             n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return n;
                         });

// The check returns nothing when the files agree and a value when they do not. The smallest valid
// offset is 4, just behind the identifier.
TEST(HostAreaFilesCheckTest, AgreeingFilesPass) {
  Bytes data(4);
  StoreU32(data.data(), kAreaDataIdentifier);
  AreaInfo a;
  a.name = "A";
  Bytes rec = EncodeAreaRecord(a, BbsLayout::kLinux);
  data.insert(data.end(), rec.begin(), rec.end());
  EXPECT_EQ(AreaFilesInconsistency(EncodeAreaIndex({4}, {"A"}), data), std::nullopt);
  // An entry pointing into the identifier or past the end does not.
  EXPECT_NE(AreaFilesInconsistency(EncodeAreaIndex({0}, {"A"}), data), std::nullopt);
  // One good entry does not make up for a bad one.
  EXPECT_NE(AreaFilesInconsistency(EncodeAreaIndex({4, 4000}, {"A", "B"}), data), std::nullopt);
}

}  // namespace
}  // namespace plim
