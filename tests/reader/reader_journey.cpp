#include "reader/reader_journey.h"

#include "platform/process.h"

namespace plim::test {

std::string MissingProgramsFor(const ReaderCase& c) {
  if (std::string why = MultiMail::Missing(); !why.empty()) return why;
  // The door packs with 7-Zip or arj; the reader unpacks with unzip or arj and packs its
  // replies with zip or arj; the door unpacks them with unzip or arj.
  const std::vector<std::string> programs =
      c.archiver == 4 ? std::vector<std::string>{"arj"} : std::vector<std::string>{"7z", "zip", "unzip"};
  for (const std::string& p : programs)
    if (!FindProgramOnPath(p)) return p + " is not installed";
  return "";
}

ReaderJourney::ReaderJourney(const ReaderCase& c) : case_(c) {}

Viewer ReaderJourney::viewer() const {
  return Viewer{case_.caller.name, case_.caller.alias, case_.caller.level >= kSysopCaller.level};
}

bool ReaderJourney::Download() {
  DoorSetup setup;
  setup.bbs = ReaderBbsDescription(case_.toml);
  setup.drop = DropKind::kLocalDoorSys;
  setup.qwk = qwk();
  setup.archiver = case_.archiver;
  setup.node = case_.caller.node;
  setup.caller = case_.caller.name;
  setup.alias = case_.caller.alias;
  setup.level = case_.caller.level;
  setup.tagged.clear();
  for (int a = 1; a <= reader_area::kCount; ++a) setup.tagged.push_back(a);
  door_ = std::make_unique<E2eDoor>(setup);
  if (!door_->ok()) {
    error_ = "the door could not be set up: " + door_->error();
    return false;
  }
  local_ = std::make_unique<LocalDoor>(*door_);
  archive_ = local_->Download();
  if (archive_.empty()) error_ = "the download failed: " + local_->error();
  return !archive_.empty();
}

bool ReaderJourney::OpenInReader() {
  reader_ = std::make_unique<MultiMail>(door_->Path("reader"));
  if (!reader_->Open(archive_)) {
    error_ = "the reader could not open " + archive_ + ": " + reader_->error();
    return false;
  }
  return true;
}

}  // namespace plim::test
