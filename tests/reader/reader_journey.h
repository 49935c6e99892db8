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
  int archiver = 0;             // 0 ZIP (7-Zip packs), 4 ARJ
  int untagged = 0;             // an area the caller has not tagged (0: every area is tagged)
  bool offline_config = false;  // noconfig=FALSE: the door takes the reader's area changes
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

  // Builds the installation, downloads the packet, reads the bases, opens the packet in
  // the reader and reads every area it lists; false (with error()) on failure.
  bool DownloadAndRead();

  const ReaderCase& params() const { return case_; }
  bool qwk() const { return case_.format != PacketFormat::kBlueWave; }
  Viewer viewer() const;
  E2eDoor& door() { return *door_; }
  LocalDoor& local() { return *local_; }
  MultiMail& reader() { return *reader_; }
  // The bases after the download, and what the reader showed of the packet.
  const BbsContents& bases() const { return bases_; }
  const ReaderPacket& packet() const { return packet_; }
  const std::string& error() const { return error_; }

 private:
  ReaderCase case_;
  std::unique_ptr<E2eDoor> door_;
  std::unique_ptr<LocalDoor> local_;
  std::unique_ptr<MultiMail> reader_;
  BbsContents bases_;
  ReaderPacket packet_;
  std::string error_;
};

}  // namespace plim::test
