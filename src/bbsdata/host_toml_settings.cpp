/*
 * Turns four TOML files into one HostTomlSettings and finds the directory that holds them.
 * ReadHostTomlSettings parses all four through ParseFile before it takes a key, so a syntax error
 * in one of them returns no partial settings. TakeText and TakeFlag then fill one field each and
 * note in the shared result which keys fell back to a default. FindHostConfigDir works separately
 * and looks for the directory from a given path.
 */
#include "bbsdata/host_toml_settings.h"

// The library reports parse errors as values, not exceptions, in this file.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

namespace {

constexpr const char kMainFile[] = "maximus.toml";

struct ParsedFile {
  std::string name;  // as shown in messages: "maximus.toml", "general/reader.toml"
  toml::table table;
};

// Reads and parses one file. A missing file gives an empty table (ok = true) unless
// `required`; a syntax error gives kInvalid with the position.
Result<ParsedFile> ParseFile(const std::string& config_dir, const std::string& name, bool required) {
  ParsedFile out;
  out.name = name;
  const std::string path = JoinPath(config_dir, name);
  if (!IsRegularFile(path)) {
    if (required) return Status::NotFound("cannot read " + path);
    return out;
  }
  auto bytes = ReadWholeFile(path);
  if (!bytes.ok()) {
    if (required) return bytes.status();
    return out;
  }
  // The view borrows the bytes read above, which must stay alive until the parse is done.
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  toml::parse_result parsed = toml::parse(text, path);
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    return Status::Invalid(path + ": TOML syntax error at line " + std::to_string(e.source().begin.line) +
                           ", column " + std::to_string(e.source().begin.column) + ": " +
                           std::string(e.description()));
  }
  out.table = std::move(parsed).table();
  return out;
}

// The lookup covers top-level keys only. value_exact does not convert, so sysop = 5 is recorded in
// wrong_type and gives the default, while an empty string is a value of the right type and is
// kept.
void TakeText(const ParsedFile& f, const char* key, const char* default_value, std::string* field,
              HostTomlSettings& s) {
  toml::node_view<const toml::node> v = f.table[key];
  if (!v) {
    *field = default_value;
    s.defaulted.push_back(f.name + ": " + key);
  } else if (auto text = v.value_exact<std::string>()) {
    *field = *text;
  } else {
    *field = default_value;
    s.wrong_type.push_back(f.name + ": " + key);
  }
}

void TakeFlag(const ParsedFile& f, const char* key, bool default_value, bool* field, HostTomlSettings& s) {
  toml::node_view<const toml::node> v = f.table[key];
  if (!v) {
    *field = default_value;
    s.defaulted.push_back(f.name + ": " + key);
  } else if (auto flag = v.value_exact<bool>()) {
    *field = *flag;
  } else {
    *field = default_value;
    s.wrong_type.push_back(f.name + ": " + key);
  }
}

// An empty path stays empty, since adding a slash would turn it into the root directory.
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

Result<HostTomlSettings> ReadHostTomlSettings(const std::string& config_dir, std::string* failed_file) {
  // Stores the path of the failing file if the caller asked for it, and passes the status through
  // unchanged.
  auto failed = [&](const char* name, const Status& s) {
    if (failed_file) *failed_file = JoinPath(config_dir, name);
    return s;
  };
  auto main = ParseFile(config_dir, kMainFile, true);
  if (!main.ok()) return failed(kMainFile, main.status());
  auto matrix = ParseFile(config_dir, "matrix.toml", false);
  if (!matrix.ok()) return failed("matrix.toml", matrix.status());
  auto reader = ParseFile(config_dir, "general/reader.toml", false);
  if (!reader.ok()) return failed("general/reader.toml", reader.status());
  auto session = ParseFile(config_dir, "general/session.toml", false);
  if (!session.ok()) return failed("general/session.toml", session.status());

  const HostTomlDefaults& d = kHostTomlDefaults;
  HostTomlSettings s;
  s.config_dir = config_dir;
  // The system directory is the one holding config/ unless the file says otherwise.
  const std::string own_sys_path = WithSlash(DirName(config_dir));
  TakeText(*main, "sys_path", own_sys_path.c_str(), &s.sys_path, s);
  // A sys_path that is present but empty also falls back to the parent of config_dir, without an
  // entry in defaulted. With config_dir /bbs/config both cases give /bbs/.
  if (s.sys_path.empty()) s.sys_path = own_sys_path;
  // A value from the file may lack the final slash: /bbs becomes /bbs/, and a path that has one is
  // unchanged.
  s.sys_path = WithSlash(s.sys_path);
  TakeText(*main, "sysop", d.sysop, &s.sysop, s);
  TakeText(*main, "system_name", d.system_name, &s.system_name, s);
  TakeText(*main, "file_access", d.file_access, &s.file_access, s);
  TakeText(*main, "temp_path", d.temp_path, &s.temp_path, s);
  TakeText(*main, "node_path", d.node_path, &s.node_path, s);
  TakeText(*matrix, "echotoss_name", d.echotoss_name, &s.echotoss_name, s);
  TakeFlag(*matrix, "log_echomail", d.log_echomail, &s.log_echomail, s);
  TakeText(*reader, "packet_name", d.packet_name, &s.packet_name, s);
  TakeText(*session, "attach_path", d.attach_path, &s.attach_path, s);
  return s;
}

std::string FindHostConfigDir(const std::string& host_path) {
  if (host_path.empty()) return {};
  std::string p = host_path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (IsDirectory(p)) {
    // The directory itself is tried before its config subdirectory, so a maximus.toml directly in
    // p wins when both exist.
    if (IsRegularFile(JoinPath(p, kMainFile))) return p;
    const std::string sub = JoinPath(p, "config");
    if (IsRegularFile(JoinPath(sub, kMainFile))) return sub;
    return {};
  }
  if (IsRegularFile(p)) {
    std::string dir = DirName(p);
    // A bare file name has no directory part; returning "." keeps that apart from the empty
    // string, which means nothing was found.
    return dir.empty() ? "." : dir;
  }
  return {};
}

}  // namespace plim
