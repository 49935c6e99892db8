// Opening a drop file named on the command line.
#include "doorenv/drop_file_open.h"

#include "doorenv/text_rules.h"
#include "platform/file.h"

namespace plim {

bool IsDoor32Name(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/");
  std::string_view base = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return doorenv::EqualsIgnoreCase(base, "DOOR32.SYS");
}

namespace {

std::string HostPathOf(const DropFileName& name) {
  return ResolveCase(name.paths ? name.paths->ToHost(name.typed_path) : name.typed_path);
}

}  // namespace

StartupFailure DropFileFailure(const DropFileName& name) {
  std::string hint = name.paths ? UnmappedDriveHint(*name.paths, name.typed_path) : std::string();
  if (name.typed_path.empty()) hint = "the switch names no file";
  return DropFileMissingFailure(name.typed_path, HostPathOf(name), hint);
}

Result<Bytes> LoadDropFile(const DropFileName& name, std::string* upper_name) {
  *upper_name = doorenv::UpperAscii(name.typed_path);
  if (name.typed_path.empty()) return Status::NotFound("no drop file name");
  std::string host = HostPathOf(name);
  // ReadWholeFile finds every path component in any case, so a BBS's Door.Sys is found
  // whether the command line gave it upper-cased or not.
  if (!IsRegularFile(host)) return Status::NotFound("not a file: " + host);
  return ReadWholeFile(host);
}

}  // namespace plim
