/*
 * Builds, checks and removes a node's upload tree, and turns reply names into paths inside it.
 * Creation, removal and moves work through open OwnedDirectory handles plus an entry name, so they
 * don't walk a full path again. Lookups are path based instead: FindReplyFile makes the candidate
 * names and ConfinedFile vets each one. RemoveAllButPlainFiles and KeepInBadFolder act on
 * directories the caller already holds open.
 */
#include "packets/reply_files.h"

#include <utility>

#include "common/strings.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace plim {

namespace {

constexpr char kBadFolder[] = "bad";

std::string UploadDirectoryName(std::uint8_t node) {
  return "upload" + std::to_string(node);
}

}  // namespace

Status CheckUploadDirectories(const OwnedDirectory& work, std::uint8_t node) {
  for (const std::string& name : {std::string(kBadFolder), UploadDirectoryName(node)}) {
    // Opened without creating, so a directory that is not there yet gives kNotFound and passes.
    // Any other failure ends the check with that status.
    Result<OwnedDirectory> d = work.Sub(name, false);
    if (!d.ok() && d.status().kind() != ErrorKind::kNotFound) return d.status();
  }
  return Status::Ok();
}

Result<UploadDirectory> PrepareUploadDirectory(FileSystem& fs, const std::string& work_directory,
                                               std::uint8_t node) {
  UploadDirectory d;
  Result<OwnedDirectory> work = fs.OpenOwnedDirectory(work_directory);
  if (!work.ok()) return Status::Io("cannot use the work directory: " + work.status().ToString());
  d.work_dir = std::move(*work);
  const std::string name = UploadDirectoryName(node);
  d.root = JoinPath(d.work_dir.path(), name);
  // Has to come before the directories are made. When the old tree cannot be removed the call
  // stops here, so a new upload is never laid over leftovers.
  if (Status s = d.work_dir.RemoveEntry(name); !s.ok())
    return Status::Io("cannot empty the upload directory " + d.root + ": " + s.ToString());
  Result<OwnedDirectory> root = d.work_dir.Sub(name, true, DirectoryAccess::kPrivate);
  if (!root.ok()) return root.status();
  Result<OwnedDirectory> received = root->Sub("received", true, DirectoryAccess::kPrivate);
  if (!received.ok()) return received.status();
  Result<OwnedDirectory> unpacked = root->Sub("unpacked", true, DirectoryAccess::kPrivate);
  if (!unpacked.ok()) return unpacked.status();
  // The paths are copied out before the handles are moved below; after the moves, `received` and
  // `unpacked` must no longer be asked for them.
  d.received = received->path();
  d.unpacked = unpacked->path();
  d.received_dir = std::move(*received);
  d.unpacked_dir = std::move(*unpacked);
  return d;
}

Status RemoveUploadDirectory(const UploadDirectory& dir) {
  // Without an open work directory there is nothing to remove relative to, and that counts as
  // success. Otherwise the entry name is taken back from `root`, so `root` must stay as
  // PrepareUploadDirectory set it.
  if (!dir.work_dir.is_open()) return Status::Ok();
  return dir.work_dir.RemoveEntry(BaseName(dir.root));
}

std::string ReplyFileName(std::string_view packet_name, std::string_view extension) {
  // The packet name "longboard1" with "rep" gives "LONGBOAR.REP"; a name shorter than 8 characters
  // is used whole.
  return UpperCase(packet_name.substr(0, 8)) + "." + UpperCase(extension);
}

std::optional<std::string> FindReplyFile(FileSystem& fs, const std::string& directory,
                                         std::string_view packet_name, std::string_view extension) {
  std::vector<std::string> names{ReplyFileName(packet_name, extension)};
  // For "longboard1" the list is LONGBOAR.REP, then LONGBOARD1.REP, and the first that exists
  // wins. A name of 8 characters or fewer would give the same entry twice, hence the test.
  if (packet_name.size() > 8) names.push_back(UpperCase(packet_name) + "." + UpperCase(extension));
  for (const std::string& n : names)
    if (auto f = ConfinedFile(fs, directory, n)) return f;
  return std::nullopt;
}

bool IsPlainReplyFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // Where char is signed, bytes from 128 up are negative and would pass for control characters.
    // Through the cast 0x81 is 129, and such a name is accepted.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 32 || u == 127) return false;
  }
  return true;
}

std::optional<std::string> ConfinedFile(FileSystem& fs, const std::string& directory, std::string_view name) {
  if (!IsPlainReplyFileName(name)) return std::nullopt;
  // A regular file itself, never through a link.
  auto plain_file = [&fs](const std::string& p) {
    Result<PathFacts> f = fs.StatLinkOnDisk(p);
    return f.ok() && f->is_regular && !f->is_link;
  };
  // The name as given is looked at first.
  const std::string exact = JoinPath(directory, name);
  if (plain_file(exact)) return exact;
  // The name holds no separator, so the case-resolved path stays inside `directory`.
  const std::string path = fs.ResolveCase(exact);
  // The directory parts are compared as text, so a resolved path whose directory is spelt
  // differently, even only in case, is refused.
  if (DirName(path) != DirName(exact)) return std::nullopt;
  if (!plain_file(path)) return std::nullopt;
  return path;
}

int RemoveAllButPlainFiles(const OwnedDirectory& directory, LogSink& log) {
  int removed = 0;
  for (const OwnedEntry& e : directory.Entries()) {
    if (e.kind == OwnedEntryKind::kFile) continue;
    log.LogLine("Upload: removed " + e.name + " from the packet (not a plain file)");
    if (Status s = directory.RemoveEntry(e.name); !s.ok()) log.LogLine("Upload: " + s.ToString());
    ++removed;
  }
  return removed;
}

Result<std::string> KeepInBadFolder(const OwnedDirectory& work, const OwnedDirectory& from,
                                    const std::string& name, LogSink& log) {
  Result<OwnedDirectory> bad = work.Sub(kBadFolder, true);
  if (!bad.ok()) {
    log.LogLine("Could not keep the reply packet " + name + ": " + bad.status().ToString());
    return bad.status();
  }
  Status s;
  for (int n = 1; n < 100000; ++n) {
    const std::string kept = name + "." + std::to_string(n);
    // The move itself reports a name already taken, so there is no separate test that could be out
    // of date by the time of the move. Only kExists goes on to the next number: with X.REP.1
    // present, X.REP becomes X.REP.2.
    s = bad->MoveHere(from, name, kept);
    if (s.kind() == ErrorKind::kExists) continue;
    if (!s.ok()) break;
    const std::string target = JoinPath(bad->path(), kept);
    log.LogLine("Reply packet kept as " + target);
    return target;
  }
  log.LogLine("Could not keep the reply packet " + name + ": " + (s.ok() ? "no free name" : s.ToString()));
  return s.ok() ? Status::Io("no free name in " + bad->path()) : s;
}

}  // namespace plim
