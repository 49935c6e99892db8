#include "packets/reply_files.h"

#include <filesystem>
#include <system_error>

#include "common/strings.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

namespace fs = std::filesystem;

Result<UploadDirectory> PrepareUploadDirectory(const std::string& work_directory, std::uint8_t node) {
  UploadDirectory d;
  d.root = JoinPath(work_directory, "upload" + std::to_string(node));
  d.received = JoinPath(d.root, "received");
  d.unpacked = JoinPath(d.root, "unpacked");
  std::error_code ec;
  fs::remove_all(d.root, ec);  // never follows links: only the node's own tree goes
  if (ec) return Status::Io("cannot empty the upload directory " + d.root + ": " + ec.message());
  for (const std::string& p : {d.received, d.unpacked}) {
    Status s = MakeDirectories(p);
    if (!s.ok()) return s;
  }
  fs::permissions(d.root, fs::perms::owner_all, fs::perm_options::replace, ec);
  return d;
}

void RemoveUploadDirectory(const UploadDirectory& dir) {
  std::error_code ec;
  fs::remove_all(dir.root, ec);
}

std::string ReplyFileName(std::string_view packet_name, std::string_view extension) {
  return UpperCase(packet_name.substr(0, 8)) + "." + UpperCase(extension);
}

std::optional<std::string> FindReplyFile(const std::string& directory, std::string_view packet_name,
                                         std::string_view extension) {
  std::vector<std::string> names{ReplyFileName(packet_name, extension)};
  if (packet_name.size() > 8) names.push_back(UpperCase(packet_name) + "." + UpperCase(extension));
  for (const std::string& n : names)
    if (auto f = ConfinedFile(directory, n)) return f;
  return std::nullopt;
}

bool IsPlainReplyFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 32 || u == 127) return false;
  }
  return true;
}

std::optional<std::string> ConfinedFile(const std::string& directory, std::string_view name) {
  if (!IsPlainReplyFileName(name)) return std::nullopt;
  std::error_code ec;
  // The name as given is looked at first, without following a link.
  const std::string exact = JoinPath(directory, name);
  if (fs::symlink_status(exact, ec).type() == fs::file_type::regular) return exact;
  // The name holds no separator, so the case-resolved path stays inside `directory`.
  const std::string path = ResolveCase(exact);
  if (DirName(path) != DirName(exact)) return std::nullopt;
  if (fs::symlink_status(path, ec).type() != fs::file_type::regular) return std::nullopt;
  return path;
}

int RemoveAllButPlainFiles(const std::string& directory, LogSink& log) {
  int removed = 0;
  std::error_code ec;
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->symlink_status(ec).type() != fs::file_type::regular) doomed.push_back(it->path());
  }
  for (const fs::path& p : doomed) {
    log.LogLine("Upload: removed " + p.filename().string() + " from the packet (not a plain file)");
    fs::remove_all(p, ec);
    ++removed;
  }
  return removed;
}

Result<std::string> KeepInBadFolder(const std::string& work_directory, const std::string& file, LogSink& log) {
  const std::string bad = JoinPath(work_directory, "bad");
  Status s = MakeDirectories(bad);
  if (!s.ok()) {
    log.LogLine("Could not keep the reply packet " + file + ": " + s.ToString());
    return s;
  }
  const std::string base = BaseName(file);
  for (int n = 1; n < 100000; ++n) {
    const std::string target = JoinPath(bad, base + "." + std::to_string(n));
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    s = RenameFile(file, target);
    if (!s.ok()) s = CopyFileTo(file, target);
    if (!s.ok()) break;
    log.LogLine("Reply packet kept as " + target);
    return target;
  }
  log.LogLine("Could not keep the reply packet " + file + (s.ok() ? "" : ": " + s.ToString()));
  return s.ok() ? Status::Io("no free name in " + bad) : s;
}

}  // namespace plim
