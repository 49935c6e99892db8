/*
 * Fills BbsData from a BbsSource, one loader per kind of file, and turns what goes wrong into
 * entries of the failure table. The parameters must be loaded first, because the other loaders
 * find their files through bbs.params. The Try forms hand the entry back to the caller, while the
 * Load forms pass it to ApplyBbsFailure, which may end the process.
 */
#include "bbsdata/bbs_data.h"

#include "platform/file.h"

namespace plim {

std::optional<BbsFailure> TryLoadBbsParameters(BbsSource& source, BbsData& bbs) {
  auto p = source.LoadParameters();
  if (!p.ok()) {
    // Every field stays empty; the later loaders then fail on the empty names.
    bbs.params = BbsParameters();
    // The paths are resolved again even on failure, so they match the emptied parameters.
    bbs.paths = source.Paths(bbs.params);
    return MakeBbsFailure(BbsFailureKind::kParametersOpen, source.ParametersName());
  }
  bbs.params = std::move(*p);
  bbs.paths = source.Paths(bbs.params);
  return std::nullopt;
}

std::optional<BbsFailure> TryLoadAreaIndex(const BbsSource& source, BbsData& bbs, LogSink& log) {
  // A failure that leaves this at kNone falls to the default case and is reported as an index that
  // cannot be opened.
  AreaIndex::Failure which = AreaIndex::Failure::kNone;
  auto idx = source.OpenAreaIndex(bbs.params, log, &which);
  if (!idx.ok()) {
    switch (which) {
      case AreaIndex::Failure::kDataOpen:
        return MakeBbsFailure(BbsFailureKind::kAreaDataOpen, source.AreaDataName(bbs.params));
      case AreaIndex::Failure::kIndexRead:
        return MakeBbsFailure(BbsFailureKind::kAreaIndexRead, source.AreaIndexName(bbs.params));
      default:
        return MakeBbsFailure(BbsFailureKind::kAreaIndexOpen, source.AreaIndexName(bbs.params));
    }
  }
  // Reached only on success, so a failed load leaves the earlier areas in place.
  bbs.areas = std::move(*idx);
  log.DebugLine("Number of areas " + std::to_string(bbs.areas.AreaCount()));
  return std::nullopt;
}

std::optional<BbsFailure> TryLoadAccessClasses(const BbsSource& source, BbsData& bbs) {
  for (const std::string& path : source.ClassFileCandidates(bbs.params)) {
    // A candidate that is no regular file or cannot be read is passed over; the first one that can
    // be read settles the result.
    if (!source.file_system().IsRegularFile(path)) continue;
    auto bytes = source.file_system().ReadWholeFile(path);
    if (!bytes.ok()) continue;
    ClassFileError err = ClassFileError::kNone;
    ClassTable t = ParseClassFile(*bytes, &err);
    // A wrong identifier ends the search without trying later candidates, and bbs.classes keeps
    // its old content because the table was parsed into a local.
    if (err != ClassFileError::kNone) return MakeBbsFailure(BbsFailureKind::kClassIdentifier, path);
    bbs.classes = std::move(t);
    bbs.class_file_path = path;
    return std::nullopt;
  }
  return MakeBbsFailure(BbsFailureKind::kClassFileOpen, ClassFileName(bbs.params));
}

std::optional<BbsFailure> TryLoadLastUser(const BbsSource& source, BbsData& bbs, std::uint8_t node) {
  for (const std::string& path : source.LastUserCandidates(bbs.params, node)) {
    if (!source.file_system().IsRegularFile(path)) continue;
    auto bytes = source.file_system().ReadWholeFile(path);
    if (!bytes.ok()) continue;
    auto rec = ParseLastUser(*bytes);
    // As with the class file, a record that does not parse stops the search instead of moving on.
    if (!rec) return MakeBbsFailure(BbsFailureKind::kLastUserShort, path);
    bbs.last_user = std::move(*rec);
    bbs.last_user_file_path = path;
    return std::nullopt;
  }
  return MakeBbsFailure(BbsFailureKind::kLastUserOpen, LastUserDecimalName(node));
}

void LoadBbsParameters(BbsSource& source, BbsData& bbs, ErrorLogger& errors) {
  // This entry is not fatal and has exit code 0, so the call returns and the session goes on with
  // empty parameters.
  if (auto f = TryLoadBbsParameters(source, bbs)) ApplyBbsFailure(*f, errors);
}

void LoadAreaIndex(const BbsSource& source, BbsData& bbs, LogSink& log, ErrorLogger& errors) {
  // The three area failures all end the process, with 100 for the index and 255 for the data file.
  if (auto f = TryLoadAreaIndex(source, bbs, log)) ApplyBbsFailure(*f, errors);
}

void LoadAccessClasses(const BbsSource& source, BbsData& bbs, ErrorLogger& errors) {
  if (auto f = TryLoadAccessClasses(source, bbs)) ApplyBbsFailure(*f, errors);
}

void LoadLastUser(const BbsSource& source, BbsData& bbs, std::uint8_t node, ErrorLogger& errors) {
  if (auto f = TryLoadLastUser(source, bbs, node)) ApplyBbsFailure(*f, errors);
}

}  // namespace plim
