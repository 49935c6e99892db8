// A small fixture BBS for the packet writer tests: four areas, a caller with an alias, and
// helpers to read the packet files back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packets/packet_writer.h"
#include "platform/byte_codec.h"
#include "platform/file.h"
#include "platform/host_files.h"
#include "support/fake_message_base.h"
#include "support/temp_dir.h"

namespace plim::test {

// Area 1: local, public and private, no echo tag. Area 2: echomail FIDO_CHAT, public.
// Area 3: netmail, private only. Area 4: read-only news that allows neither kind.
// Area 5: a division marker.
inline std::vector<PacketArea> FixtureAreas() {
  std::vector<PacketArea> areas(5);
  areas[0].number = 1;
  areas[0].name = "General Chat";
  areas[0].description = "Talk about anything";
  areas[0].allows_public = areas[0].allows_private = true;
  areas[0].tagged = areas[0].caller_has_access = true;
  areas[1].number = 2;
  areas[1].name = "fidochat";
  areas[1].tag = "fido_chat";
  areas[1].description = "FidoNet chat echo";
  areas[1].allows_public = true;
  areas[1].is_echomail = true;
  areas[1].tagged = areas[1].caller_has_access = true;
  areas[2].number = 3;
  areas[2].name = "Netmail";
  areas[2].description = "Private netmail";
  areas[2].allows_private = true;
  areas[2].is_netmail = true;
  areas[2].allows_attach = true;
  areas[2].caller_has_access = true;
  areas[3].number = 4;
  areas[3].name = "News";
  areas[3].tag = "NEWS";
  areas[3].description = "Sysop news";
  areas[3].is_read_only = true;
  areas[4].number = 5;
  areas[4].name = "Division";
  areas[4].is_message_area = false;
  areas[4].is_division_begin = true;
  return areas;
}

inline PacketCaller FixtureCaller() {
  return PacketCaller{"John Doe", "Jd", false};
}

inline FakeMessage Msg(std::uint32_t number, std::string to, std::string text, std::uint32_t attributes = 0) {
  FakeMessage m;
  m.number = number;
  m.from = "Sysop Sam";
  m.to = std::move(to);
  m.subject = "Subject " + std::to_string(number);
  m.date = "12-24-26";
  m.time = "21:30:15";
  m.attributes = attributes;
  m.text = std::move(text);
  return m;
}

// Offers every message of `base` from the first on to `writer` as the packer would.
inline std::vector<bool> OfferAll(PacketWriter& writer, MessageBase& base) {
  std::vector<bool> written;
  base.SeekFirst(1);
  while (base.SeekFound()) {
    base.ReadHeader();
    Result<bool> r = writer.AddMessage(base);
    written.push_back(r.ok() && r.value());
    base.SeekNext();
  }
  return written;
}

inline Bytes ReadBytes(const std::string& path) {
  Result<Bytes> r = ReadWholeFile(path);
  return r.ok() ? r.value() : Bytes{};
}
inline std::string ReadText(const std::string& path) {
  const Bytes b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}
inline std::string Slice(const Bytes& b, std::size_t offset, std::size_t n) {
  if (offset >= b.size()) return {};
  return std::string(b.begin() + offset, b.begin() + std::min(b.size(), offset + n));
}
// A NUL-terminated text field at offset.
inline std::string CField(const Bytes& b, std::size_t offset, std::size_t width) {
  std::string s = Slice(b, offset, width);
  return s.substr(0, s.find('\0'));
}

}  // namespace plim::test
