/*
 * Runs one caller's download from start to finish: sets up the door, fetches a packet, reads the
 * bases and has the reader list what it received. Each step needs the one before it, and the first
 * failure stores its reason in error_ and ends the run. door(), local() and reader() dereference
 * pointers that DownloadAndRead fills, so call them only after it has succeeded.
 */
#include "reader/reader_journey.h"

#include "platform/host_files.h"
#include "platform/process.h"

namespace plim::test {

std::string MissingProgramsFor(const ReaderCase& c) {
  if (std::string why = MultiMail::Missing(); !why.empty()) return why;
  // The door packs with 7-Zip or arj; the reader unpacks with unzip or arj and packs its
  // replies with zip or arj; the door unpacks them with unzip or arj.
  const std::vector<std::string> programs =
      c.archiver == 4 ? std::vector<std::string>{"arj"} : std::vector<std::string>{"7z", "zip", "unzip"};
  // Reports just the first program not found.
  for (const std::string& p : programs)
    if (!FindProgramOnPath(HostFileSystem(), p)) return p + " is not installed";
  return "";
}

ReaderJourney::ReaderJourney(const ReaderCase& c) : case_(c) {}

Viewer ReaderJourney::viewer() const {
  // Privilege follows from the level alone: any caller at or above the sysop's level counts.
  return Viewer{case_.caller.name, case_.caller.alias, case_.caller.level >= kSysopCaller.level};
}

bool ReaderJourney::DownloadAndRead() {
  DoorSetup setup;
  setup.bbs = ReaderBbsDescription(case_.toml);
  setup.drop = DropKind::kLocalDoorSys;
  setup.qwk = qwk();
  setup.qwke = case_.format == PacketFormat::kQwke;
  if (case_.offline_config) setup.extra_ini += "noconfig=FALSE\n";
  setup.archiver = case_.archiver;
  setup.node = case_.caller.node;
  setup.caller_name = case_.caller.name;
  setup.caller_alias = case_.caller.alias;
  setup.level = case_.caller.level;
  setup.tagged.clear();
  // Areas count from 1, so an `untagged` of 0 excludes none.
  for (int a = 1; a <= reader_area::kCount; ++a)
    if (a != case_.untagged) setup.tagged.push_back(a);
  door_ = std::make_unique<E2eDoor>(setup);
  if (!door_->ok()) {
    error_ = "the door could not be set up: " + door_->error();
    return false;
  }
  local_ = std::make_unique<LocalDoor>(*door_);
  const std::string archive = local_->Download();
  if (archive.empty()) {
    error_ = "the download failed: " + local_->error();
    return false;
  }
  // Read after the download, so the reply test can use this as its baseline for finding newly
  // posted messages.
  bases_ = ReadBbsContents(door_->bbs());
  if (!bases_.error.empty()) {
    error_ = bases_.error;
    return false;
  }
  reader_ = std::make_unique<MultiMail>(door_->Path("reader"));
  if (!reader_->Open(archive)) {
    error_ = "the reader could not open " + archive + ": " + reader_->error();
    return false;
  }
  std::optional<ReaderPacket> packet = reader_->ReadAll();
  if (!packet) {
    error_ = "reading the packet in the reader: " + reader_->error();
    return false;
  }
  // The reader stays open on success, so that a test can write replies and then Close() it.
  packet_ = std::move(*packet);
  return true;
}

}  // namespace plim::test
