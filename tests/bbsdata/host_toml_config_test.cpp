// The TOML configuration: defaults of missing keys, syntax errors and the failure path, and
// the choice between max.prm and the TOML files.
#include <gtest/gtest.h>

#include "bbsdata/host_toml_source.h"
#include "host_toml_fixture.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "platform/process_end.h"
#include "support/exit_code_of.h"

namespace plim {
namespace {

using test::ExitCodeOf;

// Writes TOML configuration files, reads them through ReadHostTomlSettings or HostTomlSource, and
// checks the resulting settings, paths, log lines and error entries. The syntax tests damage one
// file of a built BBS and follow the failure through the three loaders in the order parameters,
// areas, classes. The choice tests change the door's max.prm path, MaxConfig and the environment,
// call Choose again, and look at which source comes out. The error logger here only records and
// returns, even for a fatal entry, so a test can go on and inspect the entries.
struct RecordingErrors : ErrorLogger {
  void ErrorLog(const std::string& m, int level, bool fatal) override {
    entries.push_back(m + "|" + std::to_string(level) + "|" + (fatal ? "fatal" : "go on"));
  }
  std::vector<std::string> entries;
};

// The last user belongs to node 1, which is why later tests call Load(1).
const char kSmallBbs[] =
    "form toml\nsysop Sam Sysop\nsystem Toml BBS\npacket TOMLBBS\nclass Normal 10\n"
    "area One\n  access Normal\nlastuser 1\n  name Joe User\n  level 10\n";

TEST(HostTomlConfigTest, MissingKeysAndFilesTakeTheBbsDefaults) {
  test::TempDir dir;
  dir.Write("bbs/config/maximus.toml", "sysop = \"Only Me\"\nnode_path = 5\n");
  HostTomlSettings expected;
  // Only maximus.toml exists here. The three other files are absent, and that is no error: their
  // keys take defaults.
  auto s = ReadHostTomlSettings(HostFileSystem(), dir.Sub("bbs/config"));
  ASSERT_TRUE(s.ok()) << s.status().ToString();
  const HostTomlDefaults& d = kHostTomlDefaults;
  EXPECT_EQ(s->sysop, "Only Me");
  EXPECT_EQ(s->sys_path, dir.Sub("bbs") + "/");  // the directory holding config/
  EXPECT_EQ(s->system_name, d.system_name);
  EXPECT_EQ(s->file_access, d.file_access);
  EXPECT_EQ(s->temp_path, "run/tmp/");
  EXPECT_EQ(s->node_path, "run/node/");  // a number is no path: the default
  EXPECT_EQ(s->echotoss_name, d.echotoss_name);
  EXPECT_TRUE(s->log_echomail);
  EXPECT_EQ(s->packet_name, d.packet_name);
  EXPECT_EQ(s->attach_path, d.attach_path);
  EXPECT_EQ(s->wrong_type, std::vector<std::string>{"maximus.toml: node_path"});
  // Ten keys are known: six in maximus.toml, two in matrix.toml and one each in the reader and
  // session files. Less sysop and node_path, that leaves eight.
  EXPECT_EQ(s->defaulted.size(), 8u);  // every key but sysop and the mistyped node_path

  // The source turns them into parameters; the wrong type is logged once.
  test::SleepHookClock clock;
  RecordingLogSink log;
  HostTomlSource source(HostFileSystem(), dir.Sub("bbs/config"), PathMap(), clock, log);
  auto p = source.LoadParameters();
  ASSERT_TRUE(p.ok());
  // The base is temp_path with ng_marea added. It stays relative here, and AreaIndexPath puts the
  // system directory in front of it.
  EXPECT_EQ(p->area_file_base, "run/tmp/ng_marea");
  EXPECT_EQ(p->class_file_base, d.file_access);
  EXPECT_EQ(p->layout, BbsLayout::kLinux);
  EXPECT_EQ(source.AreaIndexPath(*p), dir.Sub("bbs/run/tmp/ng_marea.idx"));
  EXPECT_EQ(source.ClassFileCandidates(*p),
            std::vector<std::string>{dir.Sub("bbs/") + d.file_access + ".dat"});
  // The node directory is two hex digits, so node 10 is 0a. Unlike the max.prm form there is a
  // single candidate.
  EXPECT_EQ(source.LastUserCandidates(*p, 10),
            std::vector<std::string>{dir.Sub("bbs/run/node/0a/lastus.bbs")});
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("maximus.toml: node_path"), std::string::npos);
}

TEST(HostTomlConfigTest, EveryKeyIsTakenFromItsFile) {
  test::TempDir dir;
  // The text opens with a UTF-8 byte order mark, then a comment with quotes and a quoted key
  // outside ASCII. The "[x]" is inside a multi-line string and must not open a table, or the keys
  // below would belong to it. The second sysop is in the table [other] and must not replace the
  // first.
  dir.Write("c/maximus.toml",
            "\xEF\xBB\xBF# caf\xC3\xA9 \"quoted\" 'x'\n\"cl\xC3\xA9\" = '''\xC3\xA9\n[x]'''\n"
            "sysop = \"S\"\nsystem_name = \"N\"\nsys_path = \"/srv/bbs\"\nfile_access = \"etc/classes\"\n"
            "temp_path = \"var/tmp\"\nnode_path = \"var/nodes\"\n[other]\nsysop = \"not this\"\n");
  dir.Write("c/matrix.toml", "echotoss_name = \"log/echo.log\"\nlog_echomail = false\n");
  dir.Write("c/general/reader.toml", "packet_name = \"PKT\"\n");
  dir.Write("c/general/session.toml", "attach_path = \"files/attach/\"\n");
  test::SleepHookClock clock;
  RecordingLogSink log;
  HostTomlSource source(HostFileSystem(), dir.Sub("c"), PathMap(), clock, log);
  auto p = source.LoadParameters();
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->sysop_name, "S");
  EXPECT_EQ(p->system_name, "N");
  // A slash is added to a directory given without one. The candidates below show the same for
  // node_path, where "var/nodes" becomes "/srv/bbs/var/nodes/01/lastus.bbs".
  EXPECT_EQ(p->system_directory, "/srv/bbs/");
  EXPECT_EQ(p->class_file_base, "etc/classes");
  EXPECT_EQ(p->area_file_base, "var/tmp/ng_marea");
  EXPECT_EQ(p->echo_toss_log, "log/echo.log");
  EXPECT_EQ(p->packet_name, "PKT");
  EXPECT_EQ(p->attach_directory, "files/attach/");
  EXPECT_FALSE(source.settings()->log_echomail);
  // All ten keys were given, so none is listed as defaulted.
  EXPECT_TRUE(source.settings()->defaulted.empty());
  EXPECT_EQ(source.LastUserCandidates(*p, 1), std::vector<std::string>{"/srv/bbs/var/nodes/01/lastus.bbs"});
  EXPECT_EQ(source.ClassFileCandidates(*p), std::vector<std::string>{"/srv/bbs/etc/classes.dat"});
  EXPECT_TRUE(log.lines.empty());
}

struct SyntaxCase {
  const char* file;
  const char* text;
};

class HostTomlSyntaxTest : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(HostTomlSyntaxTest, OneLogLineThenTheConfigurationFailurePath) {
  test::HostBbs fx;
  fx.Build(kSmallBbs);
  const SyntaxCase& c = GetParam();
  // The BBS is built and its source chosen while the files are still good, so the failure shows up
  // at loading.
  fx.dir.Write(std::string("bbs/config/") + c.file, c.text);
  RecordingErrors errors;
  // The failed parameter load does not end the door: its entry is marked "go on". The exit codes
  // come from the loaders after it, 100 for the areas and 254 for the classes.
  EXPECT_EQ(ExitCodeOf([&] { LoadBbsParameters(*fx.choice.source, fx.bbs, errors); }), -1);
  ASSERT_EQ(fx.log.lines.size(), 1u);
  EXPECT_NE(fx.log.lines[0].find(c.file), std::string::npos) << fx.log.lines[0];
  EXPECT_NE(fx.log.lines[0].find("line 2"), std::string::npos) << fx.log.lines[0];
  // The entry names the file that failed.
  EXPECT_EQ(errors.entries, std::vector<std::string>{"IO error on  " + fx.built.config_dir_host + "/" +
                                                     c.file + "|255|go on"});
  // As with a missing max.prm, the area files are then not found and the door ends.
  EXPECT_EQ(ExitCodeOf([&] { LoadAreaIndex(*fx.choice.source, fx.bbs, fx.log, errors); }), 100);
  EXPECT_EQ(errors.entries.back(), "IO error on ng_marea.idx|255|go on");
  EXPECT_EQ(ExitCodeOf([&] { LoadAccessClasses(*fx.choice.source, fx.bbs, errors); }), 254);
}

// The first four texts break ordinary rules: an unclosed string, a missing key, a key given twice
// and an unclosed table header.
INSTANTIATE_TEST_SUITE_P(
    Files, HostTomlSyntaxTest,
    ::testing::Values(SyntaxCase{"maximus.toml", "sysop = \"A\"\nsystem_name = \"unclosed\n"},
                      SyntaxCase{"matrix.toml", "log_echomail = true\n= 5\n"},
                      SyntaxCase{"general/reader.toml", "packet_name = \"X\"\npacket_name = \"Y\"\n"},
                      SyntaxCase{"general/session.toml", "\n[attach\n"},
                      // Inputs the library itself mishandles.
                      SyntaxCase{"maximus.toml", "sysop = \"A\"\n[=]\n"},
                      SyntaxCase{"maximus.toml", "sysop = \"A\"\n[ \xC3\xA9]\n"},
                      SyntaxCase{"matrix.toml", "a = 1\ncl\xC3\xA9 = 2\n"},
                      SyntaxCase{"general/reader.toml", "a = 1\n\x11 = 2\n"}));

TEST(HostTomlConfigTest, BinaryGarbageIsASyntaxErrorNotACrash) {
  test::TempDir dir;
  std::string junk = "sysop = \"\xff\xfe\x00\x01\"\n[[[\n";
  // 0x80 is a UTF-8 continuation byte and cannot start a character, so this run is not valid
  // UTF-8, which TOML requires.
  junk += std::string(4096, '\x80');
  dir.Write("config/maximus.toml", junk);
  auto s = ReadHostTomlSettings(HostFileSystem(), dir.Sub("config"));
  EXPECT_EQ(s.status().kind(), ErrorKind::kInvalid);
}

// ---- The choice of source ----------------------------------------------------------------

TEST(HostTomlChoiceTest, AMaxPrmBesideTheTomlFilesIsStale) {
  test::HostBbs old;  // an older BBS's max.prm, with another name
  old.Build("layout linux\nsystem Old Name\nclass Normal 10\narea One\n");
  test::HostBbs fx;
  fx.Build(kSmallBbs);
  const std::string prm = JoinPath(fx.built.system_dir_host, "max.prm");
  ASSERT_TRUE(CopyFileTo(JoinPath(old.built.system_dir_host, "max.prm"), prm).ok());
  fx.door.prm_path = prm;
  // Clearing the host settings drops MaxConfig, which would otherwise decide the choice. The
  // environment is empty and the current directory has no config/ of its own, so the TOML files
  // can be found only through the max.prm beside them.
  fx.host = HostConfig{};
  fx.Choose(HostEnvironment{"", "", fx.dir.path()});
  fx.Load(1);
  EXPECT_EQ(fx.bbs.params.system_name, "Toml BBS");
  EXPECT_NE(fx.choice.source->Describe().find("stale"), std::string::npos) << fx.choice.source->Describe();

  // Without the TOML files the same max.prm is read.
  ASSERT_TRUE(RemoveTree(fx.built.config_dir_host).ok());
  // The choice is made inside Choose, so it has to be repeated after the directory is gone.
  fx.Choose(HostEnvironment{"", "", fx.dir.path()});
  EXPECT_EQ(fx.choice.source->Describe(), "max.prm " + prm);
  auto p = fx.choice.source->LoadParameters();
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->system_name, "Old Name");
}

TEST(HostTomlChoiceTest, MaxConfigWinsOverAnExistingMaxPrm) {
  test::HostBbs old;
  old.Build("layout linux\nsystem Old Name\nclass Normal 10\narea One\n");
  test::HostBbs fx;
  fx.Build(kSmallBbs);
  // MaxConfig may name the system directory, its config directory or maximus.toml itself, and all
  // three lead to the same file.
  const std::string forms[] = {fx.built.system_dir_host, fx.built.config_dir_host,
                               fx.built.config_dir_host + "/maximus.toml"};
  for (const std::string& value : forms) {
    SCOPED_TRACE(value);
    fx.door.prm_path = JoinPath(old.built.system_dir_host, "max.prm");
    fx.host.max_config = value;
    fx.Choose(HostEnvironment{"", "", fx.dir.path()});
    EXPECT_EQ(fx.choice.source->Describe(), "maximus.toml " + fx.built.config_dir_host + "/maximus.toml");
  }
  // Named but missing: the TOML source anyway, which fails as a missing configuration.
  fx.host.max_config = fx.dir.Sub("nothere");
  fx.Choose(HostEnvironment{"", "", fx.dir.path()});
  // There is no fallback: the old max.prm is still readable at door.prm_path, yet the load fails.
  EXPECT_TRUE(TryLoadBbsParameters(*fx.choice.source, fx.bbs).has_value());
  EXPECT_EQ(fx.choice.source->ParametersName(), fx.dir.Sub("nothere/maximus.toml"));
}

TEST(HostTomlChoiceTest, WithoutMaxPrmTheConfigDirectoryIsSearched) {
  test::HostBbs fx;
  fx.Build(kSmallBbs);
  fx.host = HostConfig{};
  // This path does not exist, so max.prm cannot settle the choice and the search begins.
  fx.door.prm_path = fx.dir.Sub("no/max.prm");
  const std::string sys = fx.built.system_dir_host;
  const std::string expect = "maximus.toml " + fx.built.config_dir_host + "/maximus.toml";
  struct Case {
    HostEnvironment env;
    bool toml;
  } cases[] = {
      {{sys, "", fx.dir.path()}, true},                       // $MAX_INSTALL_PATH
      {{fx.dir.Sub("elsewhere"), sys, fx.dir.path()}, true},  // then $MAXIMUS
      {{"", "", sys}, true},                                  // then ./config/
      {{"", "", fx.dir.path()}, false},                       // nothing: max.prm as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.max_install_path + "|" + c.env.maximus + "|" + c.env.current_directory);
    fx.Choose(c.env);
    if (c.toml) {
      EXPECT_EQ(fx.choice.source->Describe(), expect);
    } else {
      // rfind with position 0 can match only at the start, so this asks whether the text begins
      // with "max.prm ".
      EXPECT_EQ(fx.choice.source->Describe().rfind("max.prm ", 0), 0u);
    }
  }
  // $MAX_INSTALL_PATH comes before $MAXIMUS.
  test::HostBbs other;
  other.Build(kSmallBbs);
  // Both directories hold a complete BBS, so only the order of the search decides. In the table
  // above the first one was missing or empty whenever a later one was taken.
  fx.Choose(HostEnvironment{other.built.system_dir_host, sys, fx.dir.path()});
  EXPECT_EQ(fx.choice.source->Describe(), "maximus.toml " + other.built.config_dir_host + "/maximus.toml");
}

TEST(HostTomlChoiceTest, FixtureIniOfEachFormFindsItsBbs) {
  test::HostBbs fx;
  fx.Build(kSmallBbs);
  // Choose is not called in this test: the setting comes from what Build left behind, and it names
  // the config directory.
  EXPECT_EQ(fx.host.max_config, fx.built.config_dir_host);
  EXPECT_NE(fx.choice.reason.find("MaxConfig"), std::string::npos);
  fx.Load(1);
  EXPECT_EQ(fx.bbs.last_user->name, "Joe User");
  EXPECT_EQ(fx.bbs.params.packet_name, "TOMLBBS");
}

}  // namespace
}  // namespace plim
