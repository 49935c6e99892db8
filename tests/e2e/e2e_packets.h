// Checks of the packets a caller received, read the way an offline reader reads them:
// QWK (messages.dat in 128-byte blocks, control.dat, door.id, one NNN.ndx of 5-byte
// records per conference with mail) and BlueWave (<root>.inf, .mix of 14-byte area
// records, .fti of 186-byte message records pointing into .dat).
#pragma once

#include <set>
#include <string>

namespace plim::test {

// Unpacks a ZIP archive into `dir` (made) with Info-ZIP unzip; true when it succeeded.
bool UnpackZip(const std::string& archive, const std::string& dir);

struct QwkPacketCheck {
  std::string problems;   // empty when the packet is sound
  int messages = 0;       // message headers in messages.dat
  std::set<int> conferences;
};
QwkPacketCheck CheckQwkPacket(const std::string& dir);

struct BlueWavePacketCheck {
  std::string problems;
  int messages = 0;        // .fti records
  int areas_with_mail = 0; // .mix records
};
BlueWavePacketCheck CheckBlueWavePacket(const std::string& dir, const std::string& root);

}  // namespace plim::test
