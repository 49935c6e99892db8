// BbsData: what the door holds of the BBS for the whole session - the parameters, the
// resolver for the BBS's door paths, the area index with the current area, the class table
// and, in a remote session, the caller's last-user record - and the four session loaders
// that fill it, in the order the session calls them: parameters, area index, access
// classes, last-user file.
//
// Each Try* loader returns the failure-table entry of what went wrong (bbs_failure.h) and
// changes nothing else; the Load* forms apply the entry (ERROR.LOG, process end) as the
// door does. The check tool uses the Try* forms to report every file it could not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bbsdata/access_classes.h"
#include "bbsdata/area_index.h"
#include "bbsdata/bbs_failure.h"
#include "bbsdata/bbs_parameters.h"
#include "bbsdata/bbs_paths.h"
#include "bbsdata/bbs_source.h"
#include "bbsdata/last_user.h"
#include "common/log_sink.h"
#include "platform/file_system.h"

namespace plim {

struct BbsData {
  explicit BbsData(FileSystem& fs) : file_system(fs) {}
  // Where the BBS's files are read: the area files, barricade files, the echo-toss log.
  FileSystem& file_system;
  BbsParameters params;
  BbsPaths paths;
  AreaIndex areas;
  ClassTable classes;
  std::optional<LastUserRecord> last_user;
  std::string class_file_path;      // the host path the classes came from
  std::string last_user_file_path;  // the host path the last-user record came from

  // The caller's key set: the last-user record's, 0 in a local session.
  std::uint32_t CallerKeys() const { return last_user ? last_user->keys : 0; }
  // The caller's last-read slot in the message bases: 0 in a local session.
  std::uint32_t LastReadSlot() const { return last_user ? last_user->last_read_slot : 0; }
};

std::optional<BbsFailure> TryLoadBbsParameters(BbsSource& source, BbsData& bbs);
// In debug mode (the sink decides) logs "{debug}Number of areas " + count.
std::optional<BbsFailure> TryLoadAreaIndex(const BbsSource& source, BbsData& bbs, LogSink& log);
std::optional<BbsFailure> TryLoadAccessClasses(const BbsSource& source, BbsData& bbs);
std::optional<BbsFailure> TryLoadLastUser(const BbsSource& source, BbsData& bbs, std::uint8_t node);

void LoadBbsParameters(BbsSource& source, BbsData& bbs, ErrorLogger& errors);
void LoadAreaIndex(const BbsSource& source, BbsData& bbs, LogSink& log, ErrorLogger& errors);
void LoadAccessClasses(const BbsSource& source, BbsData& bbs, ErrorLogger& errors);
// The record's minutes remaining are the caller's time limit: the session load applies them.
void LoadLastUser(const BbsSource& source, BbsData& bbs, std::uint8_t node, ErrorLogger& errors);

}  // namespace plim
