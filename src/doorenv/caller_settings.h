// The per-caller settings file "plimuser.dat" in the door's start directory: one 1100-byte
// record per caller who ever used the door, in the order of their first session, no
// header; a record's position never changes and records are never deleted.
//
//   offset width  field
//      0    41   Name: length byte (0..40) + 40 characters (bytes after the length unused)
//     41    41   Alias, same form
//     82     2   Level, signed 16-bit
//     84     4   LastUserDate, u32 seconds since 1970-01-01 00:00:00 local time
//     88  1000   Tagged: area n (1..1000) at offset 87 + n; 1 = tagged, 0 = not
//   1088     4   Archiver, i32: 0 ZIP, 2 LHA, 3 RAR, 4 ARJ; other values make the door ask
//   1092     3   Protocol, signed 24-bit: 0 Zmodem, 1 Xmodem, 2 Ymodem; other values: ask
//                 each time (an older door wrote it as i32 over 1092..1095: the same codes)
//   1095     1   PlainQwk: 1 = QWK packets without the QWKE files (the caller's switch in the
//                 configuration menu); any other value = QWKE. Older doors wrote the top
//                 byte of the protocol here (0, or 0xFF for a negative code): both read as
//                 QWKE, the default.
//   1096     1   IncludeWelcome  (1 = the Welcome bulletin goes into packets)
//   1097     1   IncludeLatest
//   1098     1   IncludeLogoff
//   1099     1   IncludeNewFiles
//
// Several nodes use the file at once. Every write is one whole record at a record offset;
// a new record is appended at the record boundary after the last whole record, under an
// append lock that the door's instances take among themselves, so two nodes never write
// into each other's records. A file whose length is not a multiple of 1100 is read up to
// its last whole record (the broken tail is overwritten by the next append).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/shared_file.h"
#include "platform/byte_codec.h"
#include "platform/status.h"

namespace plim {

inline constexpr std::size_t kUserSettingsSize = 1100;
inline constexpr int kTaggedAreaCount = 1000;
inline constexpr const char* kCallerSettingsFileName = "plimuser.dat";

struct UserSettings {
  std::string name;   // text 40
  std::string alias;  // text 40
  std::int16_t level = 0;
  std::uint32_t last_user_date = 0;
  std::array<std::uint8_t, kTaggedAreaCount> tagged{};
  std::int32_t archiver = 0;
  std::int32_t protocol = 0;   // -0x800000..0x7FFFFF (24 bits in the record)
  std::uint8_t plain_qwk = 0;  // kept as read; see WantsQwke
  std::uint8_t include_welcome = 0;
  std::uint8_t include_latest = 0;
  std::uint8_t include_logoff = 0;
  std::uint8_t include_new_files = 0;

  // QWK packets carry the QWKE files (whole names and subjects, the area list for the reader)
  // unless the caller turned them off.
  bool WantsQwke() const { return plain_qwk != kPlainQwkOn; }
  void SetWantsQwke(bool on) { plain_qwk = on ? 0 : kPlainQwkOn; }
  static constexpr std::uint8_t kPlainQwkOn = 1;

  // Area numbers 1..1000; others have no tag (IsTagged false, SetTagged ignored).
  bool IsTagged(int area) const { return area >= 1 && area <= kTaggedAreaCount && tagged[area - 1] == 1; }
  void SetTagged(int area, bool on) {
    if (area >= 1 && area <= kTaggedAreaCount) tagged[area - 1] = on ? 1 : 0;
  }
  friend bool operator==(const UserSettings&, const UserSettings&) = default;
};

Bytes EncodeUserSettings(const UserSettings& s);
// Decodes one record from exactly kUserSettingsSize bytes at `data`.
UserSettings DecodeUserSettings(const std::uint8_t* data);

// A stored record matches the given one when the names are equal or the aliases are
// equal, both sides upper-cased; an empty name or alias matches nothing.
bool SettingsMatch(const UserSettings& stored, const UserSettings& given);

// The entry record of the session load: the caller's name and alias (cut to 40) and the
// level the BBS gave this session (remote: the last-user record; local: the drop file or
// command line), with a new caller's defaults (no tags, ZIP, Zmodem, no bulletins, date 0).
UserSettings SessionCallerSettings(std::string_view name, std::string_view alias, std::int16_t level);

// The settings file of the start directory (a host path).
std::string CallerSettingsPath(std::string_view start_directory);

// Finds or creates the caller's record. On entry `settings` holds the caller's name, alias
// and level from the session load and the defaults of a new caller (no tags, archiver 0,
// protocol 0, no bulletins). The first matching record replaces it whole, except the
// level: the caller's level is the one the BBS gave this session (a stored level never
// overrides it, and the next save writes it back). No match: the entry record is
// appended. Either way last_user_date becomes `now_stamp`; a found record is not written.
// A missing file is created. A failing file operation leaves `settings` as on entry (with
// the new date) and is returned; the session neither shows nor logs it.
Status LoadCallerSettings(SharedFiles& files, std::string_view path, std::uint32_t now_stamp,
                          UserSettings& settings);

// Writes the record back: over the first matching record, else appended. Called when the
// caller leaves through the main menu's quit, and by the configuration menu after a change.
Status SaveCallerSettings(SharedFiles& files, std::string_view path, const UserSettings& settings);

}  // namespace plim
