// The BlueWave packet's records at the published offsets (all numbers little-endian; every
// text field zero-filled and NUL-terminated within its width).
//
// <root>.inf header, 1230 bytes:
//   0 version u8 (3)   1 reader files 5 x 13 (the first: the welcome file)   66 registration (9)
//   75 mash type u8   76 login name (43)   119 alias (43)   162 password (21)   183 password type
//   184 zone, 186 net, 188 node, 190 point (u16)   192 sysop (41)   233 control flags u16
//   235 system name (65)   300 max file requests u8   301 is-QWK u16   303 (4)   307 user flags
//   309 keywords 10 x 21   519 filters 10 x 21   729 macros 3 x 80   969 netmail flags u16
//   971 credits u16   973 debits u16   975 can forward u8   976 header length u16 (1230)
//   978 area record length u16 (80)   980 mix record length u16 (14)   982 fti record length
//   u16 (186)   984 uses upload file u8 (1)   985 from/to length u8 (35)   986 subject length
//   u8 (71)   987 packet id (9)   996 file list type u8 (1)   997 auto macro (3)
//   1000 maximum packet size u16 (2000)   1002 reserved (228)
// <root>.inf area record, 80 bytes, after the header, one per message area of the BBS:
//   0 area number (6, decimal text)   6 tag (21)   27 title (50)   77 area flags u16
//   79 network type u8
// <root>.mix record, 14 bytes, one per area packed:
//   0 area number (6)   6 messages u16   8 personal messages u16   10 offset of the area's first
//   .fti record u32
// <root>.fti record, 186 bytes, one per message:
//   0 from (36)   36 to (36)   72 subject (72)   144 date (20)   164 number u16
//   166 reply-to u16   168 first reply u16   170 text offset in .dat u32   174 text length u32
//   178 flags u16   180 origin zone, 182 net, 184 node (u16)
// <root>.dat: each text is one space followed by its characters; the offset points at the
// space and the length counts the characters after it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/byte_codec.h"

namespace plim {

constexpr std::size_t kBlueWaveInfHeaderSize = 1230;
constexpr std::size_t kBlueWaveInfAreaSize = 80;
constexpr std::size_t kBlueWaveMixSize = 14;
constexpr std::size_t kBlueWaveFtiSize = 186;

// .inf control flags.
constexpr std::uint16_t kBwInfNoConfig = 0x0001;
constexpr std::uint16_t kBwInfNoFreq = 0x0002;
// .inf netmail permission bits.
constexpr std::uint16_t kBwNetCrash = 0x0002;
constexpr std::uint16_t kBwNetAttach = 0x0010;
constexpr std::uint16_t kBwNetKillSent = 0x0080;
constexpr std::uint16_t kBwNetHold = 0x0200;
constexpr std::uint16_t kBwNetImmediate = 0x0400;
constexpr std::uint16_t kBwNetFileRequest = 0x0800;
constexpr std::uint16_t kBwNetDirect = 0x1000;
// .inf area flags.
constexpr std::uint16_t kBwAreaScanning = 0x0001;
constexpr std::uint16_t kBwAreaAlias = 0x0002;
constexpr std::uint16_t kBwAreaAnyName = 0x0004;
constexpr std::uint16_t kBwAreaEcho = 0x0008;
constexpr std::uint16_t kBwAreaNetmail = 0x0010;
constexpr std::uint16_t kBwAreaPost = 0x0020;
constexpr std::uint16_t kBwAreaNoPrivate = 0x0040;
constexpr std::uint16_t kBwAreaAttach = 0x0800;
// .fti message flags.
constexpr std::uint16_t kBwMsgPrivate = 0x0001;
constexpr std::uint16_t kBwMsgFileAttach = 0x0010;
constexpr std::uint16_t kBwMsgLocal = 0x0100;

struct BlueWaveInfHeader {
  std::string welcome_file;  // first reader file; empty when not wanted
  std::string login_name, alias;
  std::uint16_t zone = 0, net = 0, node = 0;
  std::string sysop_name;
  std::uint16_t control_flags = 0;
  std::string system_name;
  std::uint8_t max_file_requests = 0;
  std::uint16_t netmail_flags = 0;
  std::string packet_id;
};
Bytes EncodeBlueWaveInfHeader(const BlueWaveInfHeader& h);

struct BlueWaveInfArea {
  std::uint16_t number = 0;
  std::string tag;  // written as given (cut to the field)
  std::string title;
  std::uint16_t flags = 0;
  std::uint8_t network_type = 0;  // 1: the Internet gateway area
};
Bytes EncodeBlueWaveInfArea(const BlueWaveInfArea& a);

struct BlueWaveMix {
  std::uint16_t area_number = 0;
  std::uint16_t messages = 0;
  std::uint16_t personal = 0;
  std::uint32_t first_fti_offset = 0;
};
Bytes EncodeBlueWaveMix(const BlueWaveMix& m);

struct BlueWaveFti {
  std::string from, to, subject, date;
  std::uint16_t number = 0, reply_to = 0, first_reply = 0;
  std::uint32_t text_offset = 0, text_length = 0;
  std::uint16_t flags = 0;
  std::uint16_t orig_zone = 0, orig_net = 0, orig_node = 0;
};
Bytes EncodeBlueWaveFti(const BlueWaveFti& f);

// "<root>.inf" and so on, with the root cut to 8 characters.
std::string BlueWaveFileName(std::string_view packet_name, std::string_view extension);
inline constexpr std::string_view kBlueWaveListName = "bluelist";

}  // namespace plim
