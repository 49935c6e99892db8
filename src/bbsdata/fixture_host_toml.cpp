/*
 * Builds the TOML form of the fixture by adjusting a copy of the description, running the max.prm
 * builder on it and then rearranging the result. Afterwards max.prm is deleted, the last-user
 * files move to their node directories, and drop files, TOML files and fixture.ini are written.
 * The order matters: the builder's last-user path is needed for the moves and is cleared only
 * later. The form field of BuiltFixture then decides which settings and which source class the
 * helpers give for a built BBS.
 */
#include "bbsdata/fixture_host_toml.h"

#include <cctype>
#include <cstdio>

#include "bbsdata/bbs_source.h"
#include "bbsdata/host_toml_source.h"
#include "common/strings.h"
#include "platform/host_files.h"

namespace plim {

namespace {

// Relative to the system directory and written into maximus.toml as they stand. The area file base
// is appended directly, so the closing slash is needed. The builder below spells the same
// directories again when it sets temp_dir_host and node_dir_host.
constexpr const char kTempPath[] = "run/tmp/";
constexpr const char kNodePath[] = "run/node/";
// The descriptors the fixture's drop files name for a remote caller.
constexpr int kFixtureComFd = 5;
constexpr int kFixtureSocketFd = 6;

// Closing slashes go first, except that "/" stays, so "./" becomes "." and then the current
// directory, as does an empty name. "out/" becomes out below the current directory.
std::string AbsoluteDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir == ".") dir.clear();
  if (!dir.empty() && dir[0] == '/') return dir;
  return dir.empty() ? CurrentDirectory() : JoinPath(CurrentDirectory(), dir);
}

// A TOML basic string.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  // The bytes are taken as unsigned so that those from 0x80 up, such as UTF-8 sequences, are
  // copied unchanged; as negative chars they would pass the control-character test.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04X", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

Status WriteText(const std::string& path, const std::string& text) {
  Status s = MakeDirectories(DirName(path));
  if (!s.ok()) return s;
  return WriteWholeFile(path, Bytes(text.begin(), text.end()));
}

// The base path the prm form gives an area, made absolute as this BBS writes it.
std::string AbsoluteAreaPath(const FixtureArea& a, const std::string& sysdir) {
  // A given path that starts with '/' is used unchanged. Otherwise its backslashes become slashes
  // and it is put below sysdir: "Msg\Main" under /bbs/ gives /bbs/Msg/Main.
  if (a.path_given) {
    if (!a.info.path.empty() && a.info.path[0] == '/') return a.info.path;
    std::string p = a.info.path;
    for (char& c : p)
      if (c == '\\') c = '/';
    return sysdir + p;
  }
  std::string name;
  // Characters other than letters and digits become '_', so "Local Chat" gives msg/local_chat
  // below sysdir.
  for (char c : a.info.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  std::string p = sysdir + "msg/" + LowerCase(name);
  // A *.MSG base is a directory, so its path ends in a slash; a Squish path is a file base and has
  // none.
  return a.info.IsMsgBase() ? p + "/" : p;
}

// A constant, so the drop file does not change with the day of the build.
std::string DateText() { return "12/22/26"; }

}  // namespace

std::string FixturePasswordDigest() {
  static const unsigned char kDigest[16] = {0x9e, 0x10, 0x7d, 0x9d, 0x37, 0x2b, 0xb6, 0x82,
                                            0x6b, 0xd8, 0x1d, 0x35, 0x42, 0x0a, 0x3f, 0xc1};
  // The length is passed explicitly because the array has no terminating zero.
  return std::string(reinterpret_cast<const char*>(kDigest), sizeof kDigest);
}

std::string HostDoorSysText(const LastUserRecord& r, std::uint8_t node, int com_fd, const std::string& digest) {
  // The position in the array is the line number in the file. An extra entry would not compile,
  // but a dropped one would shift the later lines up and leave an empty line at the end without a
  // warning.
  const std::string lines[31] = {
      "COM" + std::to_string(com_fd) + ":",  // 1
      com_fd ? "38400" : "0",                // 2 speed
      "8",                                   // 3 data bits
      std::to_string(node),                  // 4 node
      com_fd ? "38400" : "0",                // 5 locked rate
      "Y", "Y", "Y", "Y",                    // 6-9 screen, printer, page bell, caller alarm
      r.name,                                // 10
      "Anytown",                             // 11 location
      "000-000-0000", "000-000-0000",        // 12-13 phones
      digest,                                // 14 password digest, raw bytes
      std::to_string(r.access_level),        // 15
      "1",                                   // 16 calls
      DateText(),                            // 17 last call
      std::to_string(r.minutes_remaining * 60),  // 18 seconds left
      std::to_string(r.minutes_remaining),   // 19 minutes left
      "GR",                                  // 20 graphics
      "24", "N", "1", "1",                   // 21-24 page length, expert, conferences, current
      "12/31/99",                            // 25 expiry
      "1",                                   // 26 user record
      "Z", "0", "0", "0", "0",               // 27-31 protocol, uploads, downloads, k today, k max
  };
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string HostDoor32SysText(const LastUserRecord& r, std::uint8_t node, int socket_fd, bool ansi) {
  // Local is a negative descriptor here, whereas HostDoorSysText uses 0 for it; a socket numbered
  // 0 counts as remote.
  const bool local = socket_fd < 0;
  std::string out;
  out += std::string(local ? "0" : "2") + "\n";                       // 1 comm type
  out += std::to_string(local ? 0 : socket_fd) + "\n";                // 2 descriptor
  out += std::string(local ? "0" : "38400") + "\n";                   // 3 speed
  out += "Maximus\n";                                                 // 4 BBS software
  out += "1\n";                                                       // 5 user record
  out += r.name + "\n";                                               // 6 real name
  out += r.name + "\n";                                               // 7 the name again
  out += std::to_string(r.access_level) + "\n";                       // 8
  out += std::to_string(r.minutes_remaining) + "\n";                  // 9
  out += std::string(ansi ? "ANSI" : "ASCII") + "\n";                 // 10
  out += std::to_string(node) + "\n";                                 // 11
  return out;
}

std::string FixtureDoorSettings(const BuiltFixture& built) {
  if (built.form == FixtureForm::kHostToml) return "MaxConfig=" + built.config_dir_host + "\n";
  std::string ini = "PrmPath=" + built.prm_door_path + "\nLastUserPath=" + built.last_user_door_path + "\n";
  // Writes a line just for the drives that are mapped, in the order A to Z.
  for (char c = 'A'; c <= 'Z'; ++c)
    if (!built.drives.Drive(c).empty()) ini += std::string("Drive") + c + "=" + built.drives.Drive(c) + "\n";
  return ini;
}

std::unique_ptr<BbsSource> MakeFixtureSource(FileSystem& fs, const BuiltFixture& built, Clock& clock, LogSink& log) {
  if (built.form == FixtureForm::kHostToml)
    return std::make_unique<HostTomlSource>(fs, built.config_dir_host, built.drives, clock, log);
  return std::make_unique<PrmSource>(fs, built.prm_door_path, built.last_user_door_path, built.drives);
}

Result<BuiltFixture> BuildHostTomlFixtureBbs(const FixtureDescription& d, const std::string& output_dir,
                                             Clock& clock) {
  const std::string out_dir = AbsoluteDir(output_dir);
  std::string sysdir = d.sysdir ? *d.sysdir : out_dir + "/";
  if (sysdir.empty() || sysdir[0] != '/') return Status::Invalid("the TOML form needs an absolute sysdir: " + sysdir);
  if (sysdir.back() != '/') sysdir += '/';

  // The same BBS through the max.prm builder, with what this release writes differently.
  FixtureDescription p = d;
  p.form = FixtureForm::kPrm;
  p.layout = BbsLayout::kLinux;
  p.sysdir = sysdir;
  // Overrides the description's own areafile, so that the area files go to the temporary directory
  // under the fixed base name.
  p.area_file = std::string(kTempPath) + kHostAreaFileBase;
  // A stack of the open divisions by full name. With Sub inside Main it holds "Main" and
  // "Main.Sub", so an area Chat there is named "Main.Sub.Chat".
  std::vector<std::string> divisions;
  for (FixtureArea& a : p.areas) {
    AreaInfo& i = a.info;
    if (i.IsDivisionBegin()) {
      i.attributes &= static_cast<std::uint16_t>(~areaattr::kPublic);
      std::string key = divisions.empty() ? i.name : divisions.back() + "." + i.name;
      if (!divisions.empty()) i.name = key;
      divisions.push_back(key);
      continue;
    }
    if (i.IsDivisionEnd()) {
      // A "division end" with nothing open is passed over, since pop_back on an empty vector is
      // undefined.
      if (!divisions.empty()) divisions.pop_back();
      continue;
    }
    if (a.write_base) {
      // Must come before the name gets its division prefix, because the default path is made from
      // the name: Chat inside Main stays msg/chat, not msg/main_chat.
      i.path = AbsoluteAreaPath(a, sysdir);
      a.path_given = true;
    }
    if (!divisions.empty()) i.name = divisions.back() + "." + i.name;
  }
  auto built = BuildFixtureBbs(p, output_dir, clock);
  if (!built.ok()) return built.status();
  BuiltFixture out = *built;

  Status s = RemoveFile(out.system_dir_host + "/max.prm");
  if (!s.ok()) return s;
  out.form = FixtureForm::kHostToml;
  out.config_dir_host = JoinPath(out.system_dir_host, "config");
  out.temp_dir_host = JoinPath(out.system_dir_host, "run/tmp");
  out.node_dir_host = JoinPath(out.system_dir_host, "run/node");

  for (const FixtureLastUser& u : d.last_users) {
    const std::string nn = HostNodeDirectoryName(u.node);
    // Where the max.prm builder put this node's record. The move below needs last_user_door_path,
    // which is why that field is cleared only after the loop.
    const std::string written = JoinPath(out.drives.ToHost(out.last_user_door_path), LastUserHexName(u.node));
    const std::string node_dir = JoinPath(out.node_dir_host, nn);
    s = MakeDirectories(node_dir);
    if (s.ok()) s = RenameFile(written, JoinPath(node_dir, kHostLastUserName));
    if (!s.ok()) return s;
    const std::string drop_dir = JoinPath(out.temp_dir_host, "node" + nn);
    s = WriteText(JoinPath(drop_dir, "Door.Sys"), HostDoorSysText(u.record, u.node, kFixtureComFd, FixturePasswordDigest()));
    if (s.ok()) s = WriteText(JoinPath(drop_dir, "door32.sys"), HostDoor32SysText(u.record, u.node, kFixtureSocketFd, true));
    if (s.ok()) {
      // The name is split at the first blank: "Ann Lee Park" gives "Ann" and "Lee Park". A single
      // word leaves the last name empty, but its line is still written so the later ones keep
      // their places.
      std::string first = u.record.name.substr(0, u.record.name.find(' '));
      std::string last = u.record.name.find(' ') == std::string::npos ? "" : u.record.name.substr(u.record.name.find(' ') + 1);
      std::string sysop_first = d.sysop.substr(0, d.sysop.find(' '));
      std::string sysop_last = d.sysop.find(' ') == std::string::npos ? "" : d.sysop.substr(d.sysop.find(' ') + 1);
      s = WriteText(JoinPath(drop_dir, "Dorinfo1.Def"),
                    d.system + "\n" + sysop_first + "\n" + sysop_last + "\nCOM" + std::to_string(kFixtureComFd) +
                        "\n38400 BAUD,N,8,1\n0\n" + first + "\n" + last + "\nAnytown\n1\n" +
                        std::to_string(u.record.access_level) + "\n" + std::to_string(u.record.minutes_remaining) + "\n");
    }
    if (!s.ok()) return s;
  }

  const std::string attach = d.attach ? *d.attach : "attach/";
  s = WriteText(JoinPath(out.config_dir_host, "maximus.toml"),
                "# Written by plim-fixture\n"
                "sysop = " + Quoted(d.sysop) + "\n"
                "system_name = " + Quoted(d.system) + "\n"
                "sys_path = " + Quoted(sysdir) + "\n"
                "file_access = " + Quoted(d.class_file) + "\n"
                "temp_path = " + Quoted(kTempPath) + "\n"
                "node_path = " + Quoted(kNodePath) + "\n");
  // Once a write fails, s keeps that error and the remaining writes are skipped; it is returned
  // after the last of them.
  if (s.ok()) s = WriteText(JoinPath(out.config_dir_host, "matrix.toml"),
                            "echotoss_name = " + Quoted(d.echotoss) + "\nlog_echomail = true\n");
  if (s.ok()) s = WriteText(JoinPath(out.config_dir_host, "general/reader.toml"), "packet_name = " + Quoted(d.packet) + "\n");
  if (s.ok()) s = WriteText(JoinPath(out.config_dir_host, "general/session.toml"), "attach_path = " + Quoted(attach) + "\n");
  // Callers expect both paths to be empty in this form, as there is no max.prm for them to lead
  // to.
  out.prm_door_path.clear();
  out.last_user_door_path.clear();
  // FixtureDoorSettings looks at out.form and out.config_dir_host, so both must be set by now;
  // with the old form it would write PrmPath lines instead of MaxConfig.
  if (s.ok()) s = WriteText(JoinPath(out.output_dir, "fixture.ini"), "[general]\n" + FixtureDoorSettings(out));
  if (!s.ok()) return s;
  return out;
}

}  // namespace plim
