// Checks of the packets a caller received, read the way an offline reader reads them:
// QWK (messages.dat in 128-byte blocks, control.dat, door.id, one NNN.ndx of 5-byte
// records per conference with mail) and BlueWave (<root>.inf, .mix of 14-byte area
// records, .fti of 186-byte message records pointing into .dat).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace plim::test {

// Unpacks a ZIP archive into `dir` (made) with Info-ZIP unzip; true when it succeeded.
bool UnpackZip(const std::string& archive, const std::string& dir);

struct QwkPacketCheck {
  std::string problems;  // empty when the packet is sound
  int messages = 0;      // message headers in messages.dat
  std::set<int> conferences;
};
QwkPacketCheck CheckQwkPacket(const std::string& dir);

struct BlueWavePacketCheck {
  std::string problems;
  int messages = 0;         // .fti records
  int areas_with_mail = 0;  // .mix records
};
BlueWavePacketCheck CheckBlueWavePacket(const std::string& dir, const std::string& root);

// A message as a reader lists it.
struct PacketMessage {
  int area = 0;
  std::string from, to, subject;
};
// The messages of a QWK packet (messages.dat headers, fields trimmed) and of a BlueWave
// packet (.fti records through the .mix), in packet order.
std::vector<PacketMessage> QwkMessages(const std::string& dir);
std::vector<PacketMessage> BlueWaveMessages(const std::string& dir, const std::string& root);
// The messages a reader shows as personal: QWK personal.ndx records, BlueWave .mix counts.
int QwkPersonalCount(const std::string& dir);
int BlueWavePersonalCount(const std::string& dir, const std::string& root);
// Every entry of `dir` (files and directories), sorted, in lower case.
std::vector<std::string> LowerEntries(const std::string& dir);

}  // namespace plim::test
