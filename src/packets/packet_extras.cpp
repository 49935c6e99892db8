/*
 * Copies outside files into the work directory under their plain names. Add opens the source once,
 * and both the identity checks and the copy use that open file, so a path that changes meanwhile
 * cannot alter what is packed. A name enters copies_ and names_ together, after its copy
 * succeeded, and RemoveAll deletes by names_ and empties both.
 */
#include "packets/packet_extras.h"

#include <algorithm>

#include "common/log_sink.h"
#include "common/strings.h"
#include "platform/dos_path.h"

namespace plim {

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

bool SameName(std::string_view a, std::string_view b) {
  return UpperCase(a) == UpperCase(b);
}

// Copies the open file into `to` (created anew); a failure leaves no copy behind.
Status CopyOpenFile(FileSystem& fs, const File& from, const std::string& to) {
  Result<File> out = fs.Create(to);
  if (!out.ok()) return out.status();
  std::vector<std::uint8_t> buf(kCopyChunk);
  std::uint64_t offset = 0;
  for (;;) {
    // With full reads, a 100000-byte file goes over as 65536 and 34464 bytes; the third read gives
    // 0 and ends the loop.
    Result<std::size_t> got = from.ReadAt(offset, buf.data(), buf.size());
    Status s = got.ok() ? Status::Ok() : got.status();
    if (s.ok() && *got == 0) return Status::Ok();
    if (s.ok()) s = out->WriteAt(offset, buf.data(), *got);
    if (!s.ok()) {
      out->Close();
      (void)fs.RemoveFile(to);
      return s;
    }
    offset += *got;
  }
}

}  // namespace

PacketExtras::PacketExtras(FileSystem& fs, std::string work_directory, PacketExtraRules rules,
                           std::vector<std::string> own_names, LogSink& log)
    : fs_(fs),
      work_directory_(std::move(work_directory)),
      rules_(std::move(rules)),
      own_names_(std::move(own_names)),
      log_(log) {}

// Own and reserved names are matched as patterns, but names already copied are compared literally,
// ignoring case: README.TXT in the packet blocks readme.txt from another file.
bool PacketExtras::NameIsTaken(std::string_view name) const {
  auto matches = [&](const std::string& pattern) { return MatchPattern(pattern, name); };
  return std::any_of(own_names_.begin(), own_names_.end(), matches) ||
         std::any_of(rules_.reserved_names.begin(), rules_.reserved_names.end(), matches) ||
         std::any_of(names_.begin(), names_.end(), [&](const std::string& n) { return SameName(n, name); });
}

void PacketExtras::LeaveOut(std::string_view what, std::string_view source, std::string_view reason) {
  log_.LogLine(std::string(what) + " left out of the packet (" + std::string(reason) +
               "): " + std::string(source));
}

std::optional<std::string> PacketExtras::Add(std::string_view source, std::string_view what) {
  const std::string name = BaseName(source);
  if (name.empty() || name == "." || name == "..") {
    LeaveOut(what, source, "not a file name");
    return std::nullopt;
  }
  Result<File> file = fs_.OpenRegular(source);
  if (!file.ok()) {
    const bool missing = file.status().kind() == ErrorKind::kNotFound;
    const bool not_regular = file.status().kind() == ErrorKind::kInvalid;
    LeaveOut(what, source,
             missing       ? "missing"
             : not_regular ? "not a regular file"
                           : file.status().ToString());
    return std::nullopt;
  }
  const FileIdentity id = file->Identity();
  if (std::find(rules_.door_files.begin(), rules_.door_files.end(), id) != rules_.door_files.end()) {
    LeaveOut(what, source, "one of the door's own files");
    return std::nullopt;
  }
  // Must run before NameIsTaken: the first copy's name is already in names_, so a repeated offer
  // would otherwise be refused as taken. The same file under a different name, such as a link,
  // does not match here and gets its own copy.
  for (const Copy& c : copies_) {
    if (c.source == id && SameName(c.name, name)) return c.name;
  }
  if (NameIsTaken(name)) {
    LeaveOut(what, source, "its name is taken by another file of the packet");
    return std::nullopt;
  }
  Status s = CopyOpenFile(fs_, *file, JoinPath(work_directory_, name));
  if (!s.ok()) {
    LeaveOut(what, source, "could not be copied: " + s.ToString());
    return std::nullopt;
  }
  copies_.push_back(Copy{name, id});
  names_.push_back(name);
  return name;
}

void PacketExtras::RemoveAll() {
  for (const std::string& n : names_) (void)fs_.RemoveFile(JoinPath(work_directory_, n));
  names_.clear();
  copies_.clear();
}

}  // namespace plim
