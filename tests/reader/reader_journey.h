// One caller's journey to the real reader: the reader fixture BBS in the host form of the
// case, the door installed for the caller (local session, every area tagged), a download
// by the real door and archiver, and the packet opened in MultiMail.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "e2e/e2e_rig.h"
#include "reader/base_messages.h"
#include "reader/local_door.h"
#include "reader/multimail.h"
#include "reader/reader_bbs.h"
#include "reader/reader_checks.h"

namespace plim::test {

struct ReaderCase {
  const char* name;
  PacketFormat format;
  bool toml = false;  // the BBS in the TOML form of the Linux release
  ReaderCaller caller = kOrdinaryCaller;
  int archiver = 0;  // 0 ZIP (7-Zip packs), 4 ARJ
};

// Test names show the case's name, not its bytes.
inline void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}

// Why the journey cannot run here ("" when every program it needs is installed).
std::string MissingProgramsFor(const ReaderCase& c);

class ReaderJourney {
 public:
  explicit ReaderJourney(const ReaderCase& c);

  // Builds the installation and downloads the packet; false (with error()) on failure.
  bool Download();
  // Opens the downloaded packet in the reader.
  bool OpenInReader();

  const ReaderCase& params() const { return case_; }
  bool qwk() const { return case_.format == PacketFormat::kQwk; }
  Viewer viewer() const;
  E2eDoor& door() { return *door_; }
  LocalDoor& local() { return *local_; }
  MultiMail& reader() { return *reader_; }
  const std::string& archive() const { return archive_; }
  const std::string& error() const { return error_; }

 private:
  ReaderCase case_;
  std::unique_ptr<E2eDoor> door_;
  std::unique_ptr<LocalDoor> local_;
  std::unique_ptr<MultiMail> reader_;
  std::string archive_;
  std::string error_;
};

}  // namespace plim::test
