/*
 * Matches an archiver code with the packing and unpacking programs named in the configuration and
 * finds them on the search path. LocateArchiverPrograms searches for one code, and
 * FindArchiverPrograms stores its result in the session. ArchiverReady relies on the stored paths
 * and searches again only when the one it needs is empty or no longer a regular file.
 */
#include "session/archiver_programs.h"

#include "platform/file.h"
#include "platform/process.h"

namespace plim {

namespace {

// Points into the DoorConfig instead of copying, so the configuration must outlive it.
struct ProgramKey {
  const std::string* name;
  const char* key;
};

std::optional<std::string> Find(FileSystem& fs, const ProgramKey& p, std::string_view path_env) {
  // An empty name or one with a wildcard counts as not found, without a search.
  if (p.name->empty() || p.name->find_first_of("?*") != std::string::npos) return std::nullopt;
  return FindProgramOnPath(fs, *p.name, path_env);
}

}  // namespace

std::optional<ArchiverPrograms> LocateArchiverPrograms(FileSystem& fs, const DoorConfig& c, int code,
                                                       std::string_view path_env, std::string* missing) {
  ProgramKey packer{nullptr, ""};
  switch (code) {
    case 0:
      packer = {&c.zip_compress, "zipcompress"};
      break;
    case 2:
      packer = {&c.lha_compress, "lhacompress"};
      break;
    case 3:
      packer = {&c.rar_compress, "rarcompress"};
      break;
    case 4:
      packer = {&c.arj_compress, "arjcompress"};
      break;
    default:
      if (missing != nullptr) *missing = "no archiver has code " + std::to_string(code);
      return std::nullopt;
  }
  // The packer must come first: the loop puts the first path it finds into found.packer and the
  // next into found.unpacker. Code 0 needs both programs, and one missing fails the whole lookup.
  std::vector<ProgramKey> needed{packer};
  if (code == 0) needed.push_back({&c.zip_uncompress, "zipuncompress"});
  ArchiverPrograms found;
  for (const ProgramKey& p : needed) {
    std::optional<std::string> path = Find(fs, p, path_env);
    if (!path) {
      if (missing != nullptr) *missing = *p.name + " (" + p.key + ")";
      return std::nullopt;
    }
    (found.packer.empty() ? found.packer : found.unpacker) = *path;
  }
  // With a single program configured, the same one unpacks.
  if (found.unpacker.empty()) found.unpacker = found.packer;
  return found;
}

std::vector<int> AvailableArchivers(FileSystem& fs, const DoorConfig& config, std::string_view path_env) {
  std::vector<int> codes;
  // Callers get the codes in this order, not in numeric order.
  for (int code : {0, 2, 4, 3}) {
    if (LocateArchiverPrograms(fs, config, code, path_env)) codes.push_back(code);
  }
  return codes;
}

std::string ArchiverName(int code) {
  switch (code) {
    case 0:
      return "ZIP";
    case 2:
      return "LHA";
    case 3:
      return "RAR";
    case 4:
      return "ARJ";
    default:
      return "";
  }
}

std::string ProgramSearchPath(FileSystem& fs) {
  return fs.EnvironmentValue("PATH").value_or("");
}

bool FindArchiverPrograms(Session& s) {
  std::string missing;
  std::optional<ArchiverPrograms> p = LocateArchiverPrograms(
      s.file_system(), s.config, s.caller_settings.archiver, ProgramSearchPath(s.file_system()), &missing);
  // A failed search clears both paths, so those of an earlier choice do not linger.
  s.archivers.archiver_path = p ? p->packer : std::string();
  s.archivers.unarchiver_path = p ? p->unpacker : std::string();
  if (!p)
    s.io.LogLine("Archiver " + ArchiverName(s.caller_settings.archiver) + " not found on PATH: " + missing);
  return p.has_value();
}

bool ArchiverReady(Session& s, bool for_upload) {
  const std::string& needed = for_upload ? s.archivers.unarchiver_path : s.archivers.archiver_path;
  if (!needed.empty() && s.file_system().IsRegularFile(needed)) return true;
  // This search wants every program of the archiver, even when only one direction is needed now.
  if (FindArchiverPrograms(s)) return true;
  DoorIo& io = s.io;
  io.OutLine();
  io.OutLine("Your archiver (" + ArchiverName(s.caller_settings.archiver) +
             ") is not available on this system.");
  io.OutLine("Pick another one in the configuration menu (C, then P); the sysop can find the");
  io.OutLine("reason in the log.");
  io.OutLine();
  io.PressAnyKey();
  return false;
}

}  // namespace plim
