/*
 * Derives the packet's file name from the BBS's packet name, the packet kind, the node word and,
 * for BlueWave, the weekday.
 */
#include "session/packet_name.h"

#include "common/strings.h"

namespace plim {
namespace {

constexpr const char* kWeekdays[] = {".su", ".mo", ".tu", ".we", ".th", ".fr", ".sa"};

std::string Cut(const std::string& s, std::size_t n) {
  return s.substr(0, n);
}

}  // namespace

std::string PacketExtension(const Session& s) {
  const std::uint16_t word = s.bbs.last_user && !s.user.local_mode ? s.bbs.last_user->session_word : 0;
  // Only the leading decimal digit counts: word 12 gives .QW1.
  const char first_digit = IntToStr(word)[0];
  if (s.menu.packet_kind == PacketKind::kQwk) {
    return word == 1 ? ".QWK" : std::string(".QW") + first_digit;
  }
  const int weekday = s.clock().Now().weekday;
  // The double modulo keeps the index within 0 to 6 even for a negative weekday: -1 becomes 6.
  return std::string(kWeekdays[(weekday % 7 + 7) % 7]) + first_digit;
}

void NamePacket(Session& s) {
  s.menu.rootname = Cut(s.bbs.params.packet_name, 20);
  s.menu.packet_file_name = Cut(s.menu.rootname + PacketExtension(s), 20);
}

}  // namespace plim
