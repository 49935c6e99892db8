// The two area files of the QWKE extension of QWK. A reader treats a packet that holds
// TOREADER.EXT as QWKE; plain QWK readers ignore both files.
//
// TOREADER.EXT, in the packet: text lines ended by CR LF.
//   ALIAS <name>                  when the caller has an alias
//   AREA <conference> <flags>     one line per conference of the packet
// The flags are letters: first the scan, a (subscribed, all messages), p (personal only)
// or g (personal and to All), none for an area the caller has not subscribed to; then H
// (the area uses aliases), P (private messages only) or O (public only; neither letter:
// both allowed), R (read-only), E (echomail), and I (Internet e-mail) or U (Usenet) for a
// gateway area. "AREA 12 aHRE"; an area without any flag is "AREA 12". MultiMail 0.52
// knows no letter for netmail (it offers netmail replies in no QWK packet).
//
// The door names the file in lower case, as its other packet files; readers find it in
// any case (MultiMail unpacks with names lower-cased).
//
// TODOOR.EXT, in the reply packet: the reader's changes to the caller's areas, lines
// ended by CR LF (LF or CR alone are read too).
//   AREA <conference> a|p|g       add the area (with that scan)
//   AREA <conference> D           drop it
// The keyword and the letter are read in any case. Every other line is "unknown", for the
// log. MultiMail 0.52 writes one line per changed area, "AREA 3 D", "AREA 6 a".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plim {

inline constexpr std::string_view kQwkeToReaderName = "toreader.ext";
inline constexpr std::string_view kQwkeToDoorName = "TODOOR.EXT";

enum class QwkeScan : char { kAll = 'a', kPersonal = 'p', kPersonalAndAll = 'g' };
enum class QwkePrivacy { kBoth, kPrivateOnly, kPublicOnly };
enum class QwkeGateway { kNone, kInternet, kUsenet };

// One conference of the packet, as the reader is to see it.
struct QwkeArea {
  std::uint16_t conference = 0;
  std::optional<QwkeScan> scan = QwkeScan::kAll;  // none: not subscribed
  bool uses_aliases = false;
  QwkePrivacy privacy = QwkePrivacy::kBoth;
  bool read_only = false;
  bool echomail = false;
  QwkeGateway gateway = QwkeGateway::kNone;
};

// The flag letters of one area, "aHRE".
std::string QwkeAreaFlags(const QwkeArea& area);

// The whole TOREADER.EXT. `alias`: the caller's alias, cut at its first control
// character and trimmed; no ALIAS line when that leaves nothing.
std::string QwkeToReaderText(std::string_view alias, const std::vector<QwkeArea>& areas);

enum class QwkeAreaChange { kAdd, kDrop };

struct QwkeAreaCommand {
  std::uint16_t conference = 0;
  QwkeAreaChange change = QwkeAreaChange::kAdd;
  QwkeScan scan = QwkeScan::kAll;  // of an add

  bool operator==(const QwkeAreaCommand&) const = default;
};

// At most this many unknown lines are kept for the log, each cut to kQwkeUnknownLineLength
// characters with control characters shown as '?'; unknown_count counts them all.
inline constexpr std::size_t kQwkeMaxUnknownLines = 20;
inline constexpr std::size_t kQwkeUnknownLineLength = 80;

struct QwkeDoorCommands {
  // In the order the conferences first appear; a conference named again takes the later
  // command, so there is at most one command per conference.
  std::vector<QwkeAreaCommand> areas;
  std::vector<std::string> unknown;
  std::size_t unknown_count = 0;
};

// Reads a TODOOR.EXT of any size and content. A conference is a decimal number of 0 to
// 65535; whether the caller may have it is the importer's question.
QwkeDoorCommands ParseQwkeToDoor(std::string_view file);

}  // namespace plim
