/*
 * Gives packet writers their shared file handling and naming rules. Appended bytes gather in
 * memory and go out at a running offset, so the file is complete only after a successful Flush or
 * Close. Created files are remembered by name, which lets a failed packet be removed as a whole.
 */
#include "packets/packet_writer.h"

#include <algorithm>

#include "common/log_sink.h"
#include "common/strings.h"
#include "config/door_config.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

std::vector<PacketBulletins::Wish> PacketBulletins::Wanted() const {
  std::vector<Wish> out;
  if (want_welcome && !welcome.empty()) out.push_back({welcome, "Welcome"});
  if (want_latest && !latest.empty()) out.push_back({latest, "Latest"});
  if (want_logoff && !logoff.empty()) out.push_back({logoff, "Logoff"});
  if (want_files && !files.empty()) out.push_back({files, "Files"});
  return out;
}

// Reaching kChunk sends everything pending, not one chunk: 262000 bytes pending plus 500 make
// 262500, above 262144, and go out in one write.
Status PacketFileAppender::Append(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  pending_.insert(pending_.end(), p, p + n);
  return pending_.size() >= kChunk ? Flush() : Status::Ok();
}

Status PacketFileAppender::Flush() {
  if (pending_.empty()) return Status::Ok();
  if (!file_.is_open()) return Status::Io("packet file is not open");
  Status s = file_.WriteAt(written_, pending_);
  // On failure written_ and pending_ stay as they were, so size() is unchanged and another Flush
  // retries the same bytes at the same offset.
  if (!s.ok()) return s;
  written_ += pending_.size();
  pending_.clear();
  return Status::Ok();
}

// The file is closed even when the flush fails; the flush status is what the caller gets.
Status PacketFileAppender::Close() {
  Status s = Flush();
  file_.Close();
  return s;
}

void PacketFileAppender::Discard() {
  pending_.clear();
  file_.Close();
}

void ApplyBulletinConfig(const DoorConfig& config, std::string_view start_directory, PacketBulletins* b) {
  auto host = [&](const std::string& name) {
    if (name.empty()) return name;
    const std::string path = config.drives.ToHost(name);
    return path[0] == '/' ? path : JoinPath(start_directory, path);
  };
  b->welcome = host(config.welcome);
  b->latest = host(config.latest);
  b->logoff = host(config.logoff);
  b->files = host(config.files);
}

std::string PresentedTag(std::string_view tag, std::string_view name) {
  return std::string(tag.empty() ? name : tag);
}

// Only the tag is upper-cased and cut here. uucp_base is compared as given, so it must arrive in
// upper case and within 21 characters to match.
bool IsGatewayArea(const PacketArea& area, std::string_view uucp_base) {
  return area.is_netmail && !uucp_base.empty() && UpperCase(area.tag).substr(0, 21) == uucp_base;
}

std::string PacketRootName(std::string_view packet_name) {
  return std::string(packet_name.substr(0, 8));
}

std::string PacketMemberName(std::string_view configured) {
  const std::size_t cut = configured.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? configured : configured.substr(cut + 1));
}

namespace {

// Wildcards are refused because the name is later passed to FindFiles as its pattern. Two dots in
// a row are refused anywhere, so A..B fails too.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || u < 0x20 || u == 0x7F) return false;
  }
  return name.find("..") == std::string_view::npos;
}

}  // namespace

std::string AttachListEntry(FileSystem& fs, std::string_view attach_directory, std::string_view subject,
                            LogSink& log) {
  const std::string name(subject);
  if (attach_directory.empty() || !IsPlainFileName(name)) {
    log.LogLine("File attach left out (not a plain file name): " + name);
    return "";
  }
  // The attach directory may hold the file in another letter case than the subject.
  std::string found;
  for (const DirEntry& e : fs.FindFiles(attach_directory, name)) {
    // An exact spelling wins and ends the search; otherwise the first entry found is kept.
    if (e.name == name) {
      found = e.name;
      break;
    }
    if (found.empty()) found = e.name;
  }
  if (found.empty()) {
    log.LogLine("File attach left out (not in the attach directory): " + name);
    return "";
  }
  return JoinPath(attach_directory, found);
}

std::string TrackedFiles::PathOf(std::string_view name) const {
  return JoinPath(work_directory_, name);
}

Status TrackedFiles::Create(std::string_view name, bool lower_new, File* file) {
  Result<File> created = fs_.Create(PathOf(name), lower_new);
  if (!created.ok()) return created.status();
  // A name created again keeps its first place in the list and is not entered twice.
  if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.emplace_back(name);
  *file = std::move(created).value();
  return Status::Ok();
}

void TrackedFiles::RemoveAll(std::string_view also) {
  // Removal results are ignored, so one file that cannot be removed does not keep the rest from
  // being tried.
  for (const std::string& f : names_) (void)fs_.RemoveFile(PathOf(f));
  (void)fs_.RemoveFile(PathOf(also));
  names_.clear();
}

}  // namespace plim
