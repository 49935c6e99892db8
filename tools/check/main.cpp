// plim-check: shows the BBS as the door reads it, and which areas a given caller gets.
//
//   plim-check [--ini FILE] [--prm DOORPATH] [--lastuser-path DOORPATH] [--drive X=DIR]...
//              [--max-config PATH] [--level N] [--keys LETTERS] [--name NAME]
//              [--alias NAME] [--node N] [--sysop-level N]
//
// --ini reads PrmPath, LastUserPath, MaxConfig and DriveX from the [general] section of a
// plim.ini (or a fixture.ini). The configuration is chosen as the door chooses it: max.prm
// or the TOML files of the current Linux release (MaxConfig, or config/maximus.toml found
// beside max.prm, under $MAX_INSTALL_PATH, $MAXIMUS or the current directory); the report
// says which, why, and the layout each file was read in. With --ini naming a plim.ini it
// also checks what the door would stop on at start-up: the start directory (the directory of the plim.ini)
// writable, WorkDirectory there and writable, NODE<n>.CTL for --node, the archiver
// programs on PATH. Exits 1 when anything the door needs is missing or could not be read,
// one "!!" line each; 0 when all is well; 2 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bbsdata/access_control.h"
#include "bbsdata/bbs_data.h"
#include "bbsdata/bbs_source_select.h"
#include "bbsdata/host_toml_source.h"
#include "bbsdata/message_base_factory.h"
#include "bbsdata/open_area.h"
#include "common/log_sink.h"
#include "common/shared_file.h"
#include "common/strings.h"
#include "door_checks.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/host_files.h"

namespace plim {
namespace {

// What the command line and the ini file asked for. A level of -1 means none was given, which
// leaves 0 usable as a real level; for the strings, keys and node, empty or 0 means not given. Run
// relies on these marks when it fills the gaps from the node's last-user record.
struct Options {
  std::string ini;
  std::string prm = "c:\\max\\max.prm";
  std::string last_user_path;
  std::string max_config;
  PathMap drives;
  std::int32_t level = -1;
  std::uint32_t keys = 0;
  std::string name, alias;
  int node = 0;
  std::int32_t sysop_level = -1;
};

// Splits the text into lines by hand and copies the known settings straight into o. As Run handles
// arguments from left to right, a PrmPath read here replaces an earlier --prm, while a --prm after
// --ini wins. Keys are compared exactly, with case, and neither keys nor values are trimmed. A
// file that cannot be read ends the program with code 2, like a bad command line.
void ReadIni(const std::string& path, Options& o) {
  auto bytes = ReadWholeFile(path);
  if (!bytes.ok()) {
    std::fprintf(stderr, "plim-check: cannot read %s\n", path.c_str());
    std::exit(2);
  }
  std::string text(bytes->begin(), bytes->end());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Moves on before the line is looked at, so that the continue below cannot loop for ever on
    // one line. A last line without a newline sets start to the text size, which ends the loop.
    start = end == std::string::npos ? text.size() : end + 1;
    // A file with CR LF line ends leaves the CR here; it would otherwise become the last character
    // of the value and spoil the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Splits at the first equals sign, so a value may hold more of them: PrmPath=c:/a=b gives
    // c:/a=b. Lines without one, such as blank lines and plain section headers, are skipped.
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // Keys not named here are ignored, as a plim.ini holds other settings too. In the last branch
    // the length test keeps key[5] in range and admits one drive letter: DriveC=/bbs sets C, while
    // Drive and DriveCD match nothing.
    if (key == "PrmPath")
      o.prm = value;
    else if (key == "LastUserPath")
      o.last_user_path = value;
    else if (key == "MaxConfig")
      o.max_config = value;
    else if (key.size() == 6 && key.compare(0, 5, "Drive") == 0)
      o.drives.SetDrive(key[5], value);
  }
}

// Gives the value in hex, then the words for the bits that are set, joined by commas. A bit
// without an entry in the table shows in the hex alone, and 0 gives just 0x0000.
std::string AttributeText(std::uint16_t a) {
  static const std::pair<std::uint16_t, const char*> names[] = {{areaattr::kPrivate, "private"},
                                                                {areaattr::kPublic, "public"},
                                                                {areaattr::kNet, "net"},
                                                                {areaattr::kEcho, "echo"},
                                                                {areaattr::kConference, "conference"},
                                                                {areaattr::kAnonymous, "anonymous"},
                                                                {areaattr::kRealName, "realname"},
                                                                {areaattr::kAlias, "alias"},
                                                                {areaattr::kReadOnly, "readonly"},
                                                                {areaattr::kAttach, "attach"},
                                                                {areaattr::kDivisionBegin, "division-begin"},
                                                                {areaattr::kDivisionEnd, "division-end"}};
  std::string s;
  for (auto& [bit, word] : names)
    if (a & bit) s += (s.empty() ? "" : ",") + std::string(word);
  // A 16-bit value needs at most four digits, so with 0x and the terminator 7 of the 16 bytes are
  // used.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%04X", a);
  return std::string(hex) + (s.empty() ? "" : " " + s);
}

constexpr const char kUsage[] =
    "usage: plim-check [--ini FILE] [--prm DOORPATH] [--lastuser-path DOORPATH] [--drive X=DIR]...\n"
    "                  [--max-config PATH] [--level N] [--keys LETTERS] [--name NAME]\n"
    "                  [--alias NAME] [--node N] [--sysop-level N]\n";

// Returns the exit code for a bad command line, so a caller can print and leave in one statement.
// It writes to stderr, whereas Help, which was asked for, writes to stdout and returns 0.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int Help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "\nReads the BBS exactly as the door does and prints what it found: the configuration\n"
      "source and why, every file with its host path and layout, the classes and the areas.\n"
      "  --ini FILE        PrmPath, LastUserPath, MaxConfig and DriveX of FILE; for a\n"
      "                    plim.ini also the door's own set-up (its directory is the start\n"
      "                    directory: writable, WorkDirectory, archivers on PATH)\n"
      "  --node N          also NODE<N>.CTL and the node's last-user record\n"
      "  --level, --keys, --name, --alias, --sysop-level   which areas such a caller gets\n"
      "Exit code 0: all is well; 1: something the door needs is missing (\"!!\" lines);\n"
      "2: a bad command line. See man plim-check.\n",
      stdout);
  return 0;
}

// Parses the arguments, then loads the parameters, the area index, the classes and, with --node,
// the last-user record into one BbsData. The order matters: the area names and paths are worked
// out from the parameters, and the access test at the end is handed all that was loaded. A failed
// load is reported and counted but does not end the run, so the later sections still print.
int Run(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Steps i past the value, so the loop does not take it for an option. With no argument left it
    // ends the process from inside the lambda, since a return here would only hand a string back
    // to the option being parsed.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) std::exit(Usage());
      return argv[++i];
    };
    if (a == "--help" || a == "-h") return Help();
    if (a == "--ini") {
      o.ini = next();
      ReadIni(o.ini, o);
    } else if (a == "--prm")
      o.prm = next();
    else if (a == "--lastuser-path")
      o.last_user_path = next();
    else if (a == "--max-config")
      o.max_config = next();
    else if (a == "--drive") {
      std::string v = next();
      // Needs a letter, an equals sign and at least one character of path: C=/bbs maps C to /bbs,
      // while C= is refused. The size is tested first so that v[1] exists.
      if (v.size() < 3 || v[1] != '=') return Usage();
      o.drives.SetDrive(v[0], v.substr(2));
    } else if (a == "--level")
      o.level = std::atoi(next().c_str());
    else if (a == "--keys") {
      if (!KeySetFromLetters(next(), &o.keys)) return Usage();
    } else if (a == "--name")
      o.name = next();
    else if (a == "--alias")
      o.alias = next();
    else if (a == "--node")
      o.node = std::atoi(next().c_str());
    else if (a == "--sysop-level")
      o.sysop_level = std::atoi(next().c_str());
    else
      return Usage();
  }

  // The door's own set-up is that of a start directory's plim.ini (a fixture.ini only says
  // where a BBS is).
  const bool door_ini = !o.ini.empty() && UpperCase(BaseName(o.ini)) == "PLIM.INI";
  // The name is compared in upper case without its directory, so /bbs/Plim.ini counts too. The
  // set-up failures are the starting value for the count that the loads below add to.
  int failures = door_ini ? CheckDoorSetup(o.ini, o.node) : 0;
  // Takes what the TryLoad functions return, where an empty optional means success. A failure with
  // exit code 0 is one the door survives; it is still counted here and makes plim-check return 1.
  auto report = [&](const std::optional<BbsFailure>& f, const char* what) {
    if (!f) return;
    ++failures;
    std::printf("!! %s: %s%s(the door %s)\n", what, f->error_text.c_str(), f->error_text.empty() ? "" : " ",
                f->exit_code ? ("ends with exit code " + std::to_string(f->exit_code)).c_str() : "goes on");
  };
  DoorConfig door;
  door.prm_path = o.prm;
  door.last_user_path = o.last_user_path;
  door.drives = o.drives;
  auto source_clock = MakeSystemClock();
  RecordingLogSink log;
  BbsSourceChoice choice =
      ChooseBbsSource(HostFileSystem(), door, HostConfig{o.max_config},
                      HostEnvironment::FromProcess(HostFileSystem()), *source_clock, log);
  BbsSource& source = *choice.source;
  // Null when the chosen source is not the TOML one. The layout lines below branch on it, because
  // the heap offset is printed only for the other kind.
  const auto* toml = dynamic_cast<const HostTomlSource*>(&source);
  BbsData bbs{HostFileSystem()};
  std::printf("Source            : %s\n", source.Describe().c_str());
  std::printf("Chosen because    : %s\n", choice.reason.c_str());
  report(TryLoadBbsParameters(source, bbs), "configuration");
  for (const std::string& l : log.lines) std::printf("!! %s\n", l.c_str());
  // The same sink is passed to the area index load below, so without this the lines just printed
  // would appear a second time.
  log.lines.clear();
  const BbsParameters& p = bbs.params;
  if (toml) {
    std::printf("Layout            : Linux (TOML configuration; the binary files tell their own layout)\n");
    // Tested separately, because the source can be the TOML one and still have no settings to
    // show.
    if (toml->settings()) {
      std::string keys;
      for (const std::string& k : toml->settings()->defaulted) keys += (keys.empty() ? "" : ", ") + k;
      std::printf("Defaults used for : %s\n", keys.empty() ? "(none)" : keys.c_str());
      std::printf("Node directories  : %s\n", bbs.paths.ToHost(toml->settings()->node_path).c_str());
    }
  } else {
    std::printf("Layout            : %s (heap offset %u)\n", LayoutName(p.layout), p.heap_offset);
  }
  std::printf("System name       : %s\n", p.system_name.c_str());
  std::printf("Sysop name        : %s\n", p.sysop_name.c_str());
  std::printf("Packet name       : %s\n", p.packet_name.c_str());
  std::printf("System directory  : %s -> %s\n", p.system_directory.c_str(),
              bbs.paths.ToHost(p.system_directory).c_str());
  std::printf("Attach directory  : %s -> %s\n", p.attach_directory.c_str(),
              bbs.paths.ToHost(p.attach_directory).c_str());
  std::printf("Echo-toss log     : %s -> %s\n", p.echo_toss_log.c_str(),
              EchoTossLogPath(HostFileSystem(), p, bbs.paths).c_str());
  std::printf("Area index        : %s -> %s\n", source.AreaIndexName(p).c_str(),
              source.AreaIndexPath(p).c_str());
  std::printf("Area data         : %s -> %s\n", source.AreaDataName(p).c_str(),
              source.AreaDataPath(p).c_str());
  report(TryLoadAreaIndex(source, bbs, log), "area files");
  for (const std::string& l : log.lines) std::printf("!! %s\n", l.c_str());
  // With no areas there are no records whose layout could be named, so the line is left out.
  if (bbs.areas.AreaCount() > 0)
    std::printf("Area records      : %s layout (%zu-byte override entries)\n", LayoutName(bbs.areas.layout()),
                OverrideStride(bbs.areas.layout()));
  if (!bbs.areas.data_identifier_ok() && bbs.areas.AreaCount() > 0)
    std::printf("!! the area data file does not begin with its identifier 0x1A49023F\n");
  report(TryLoadAccessClasses(source, bbs), "class file");
  // A record size of 0 prints a dash for the layout, a size of at least kClassLinuxRecordSize
  // prints Linux, and a smaller one DOS.
  std::printf("Class file        : %s -> %s (%u-byte records, %s layout)\n", ClassFileName(p).c_str(),
              bbs.class_file_path.c_str(), bbs.classes.record_size,
              bbs.classes.record_size == 0                       ? "-"
              : bbs.classes.record_size >= kClassLinuxRecordSize ? "Linux"
                                                                 : "DOS");
  for (std::size_t i = 0; i < bbs.classes.classes.size(); ++i) {
    const ClassRecord& c = bbs.classes.classes[i];
    std::printf("  class %3zu  level %5u  %s%s%s\n", i + 1, c.level, c.name.c_str(),
                c.alias.empty() ? "" : "  alias ", c.alias.c_str());
  }
  if (o.node > 0) {
    report(TryLoadLastUser(source, bbs, static_cast<std::uint8_t>(o.node)), "last-user file");
    if (bbs.last_user) {
      const LastUserRecord& u = *bbs.last_user;
      std::printf(
          "Last user (node %d): %s (%s layout) name \"%s\" alias \"%s\" level %u keys 0x%08X slot %u minutes "
          "%u\n",
          o.node, bbs.last_user_file_path.c_str(), LayoutName(u.layout), u.name.c_str(), u.alias.c_str(),
          u.access_level, u.keys, u.last_read_slot, u.minutes_remaining);
      // The record fills only what the command line left open: with --node 2 --level 50 the level
      // stays 50, while the name, alias and keys come from the record. Setting the level here also
      // switches on the caller section below, which needs a level of 0 or more.
      if (o.level < 0) o.level = u.access_level;
      if (o.name.empty()) o.name = u.name;
      if (o.alias.empty()) o.alias = u.alias;
      if (o.keys == 0) o.keys = u.keys;
    }
  }

  std::printf("Areas             : %u\n", bbs.areas.AreaCount());
  // Areas are numbered from 1, so AreaCount() itself is the last valid number.
  for (std::uint16_t n = 1; n <= bbs.areas.AreaCount(); ++n) {
    AreaInfo a;
    // A false result counts as a failure only if the entry is not a division. Divisions go on to
    // the line below and are listed with the type div.
    if (!bbs.areas.ReadArea(n, &a) && !a.IsDivision()) {
      std::printf("!! area %u: its record lies outside the area data file\n", n);
      ++failures;
      continue;
    }
    std::printf("  %4u  %-20s tag %-16s %-6s path %s -> %s\n        attributes %s  access \"%s\"%s%s\n", n,
                a.name.c_str(), a.tag.c_str(), a.IsDivision() ? "div" : (a.IsMsgBase() ? "*.MSG" : "Squish"),
                a.path.c_str(), bbs.paths.ToHost(a.path).c_str(), AttributeText(a.attributes).c_str(),
                a.access.c_str(), a.barricade.empty() ? "" : "  barricade ", a.barricade.c_str());
  }

  // Runs when a level came from --level or from the last-user record; without either there is no
  // caller to test.
  if (o.level >= 0) {
    std::printf("Caller            : level %d keys 0x%08X name \"%s\" alias \"%s\"%s\n", o.level, o.keys,
                o.name.c_str(), o.alias.c_str(),
                IsPrivilegedCaller(o.level, o.sysop_level) ? " (privileged)" : "");
    auto clock = MakeSystemClock();
    SharedFiles files(HostFileSystem(), o.drives, *clock);
    StandardBaseFactory factory(files);
    CallerAccess caller{o.name, o.alias, o.keys, IsPrivilegedCaller(o.level, o.sysop_level)};
    for (std::uint16_t n = 1; n <= bbs.areas.AreaCount(); ++n) {
      // A fresh sink for each area, so that the text gathered in why comes from this area's access
      // test and opening alone.
      RecordingLogSink access_log;
      bool granted = HasAccess(o.level, n, caller, bbs, BbsDiagnostics{access_log, false, {}});
      AreaInfo a;
      bool area = bbs.areas.ReadArea(n, &a);
      std::string base = "-";
      if (area) {
        // The base is opened whether or not access was granted, so a refused area still shows the
        // state of its base. OpenArea has to run before base() and current_msg_count() are asked,
        // and a null base is reported as one that does not exist.
        CurrentArea current(bbs, factory, BbsDiagnostics{access_log, false, {}});
        current.OpenArea(static_cast<std::int16_t>(n));
        base = current.base() && current.base()->MsgBaseExists()
                   ? "base opens with " + std::to_string(current.current_msg_count()) + " messages"
                   : "base does not exist";
      }
      std::string why;
      for (const std::string& l : access_log.lines) why += "  [" + l + "]";
      std::printf("  %4u  %-20s %-8s %s%s\n", n, a.name.c_str(), granted ? "granted" : "refused",
                  area ? base.c_str() : (a.IsDivision() ? "(division)" : "(unreadable record)"), why.c_str());
    }
  }
  // The count is reduced to 0 or 1, because 2 is kept for a bad command line and two failures
  // would otherwise look the same.
  return failures ? 1 : 0;
}

}  // namespace
}  // namespace plim

int main(int argc, char** argv) {
  return plim::Run(argc, argv);
}
