// The character-set names that messages carry in their CHRS kludge (FTS-5003 identifiers
// and the older names still found in echomail), and what the door does with each:
// CP437 and its synonyms are the packets' own set (texts pass unchanged), UTF-8 has its
// own decoder, the single-byte sets are read through the system's converter tables.
//
//   CP437, IBMPC, IBM437, ASCII, US-ASCII           -> CP437 (ASCII is a subset of it)
//   UTF-8, UTF8                                     -> UTF-8
//   LATIN-1, ISO-8859-1 (read as Windows-1252, whose extra characters in 0x80..0x9F
//     such texts carry in practice), LATIN-2, LATIN-5, LATIN-9, ISO-8859-n, CP850,
//     CP852, CP866, +7_FIDO and ALT (CP866), CP848, CP1125, CP125n, CP10000 and MAC
//     (Mac Roman), KOI8-R, KOI8-U and the other DOS code pages  -> single byte
// Anything else (the 7-bit national sets of level 1 among them) is unknown.
#pragma once

#include <string_view>

namespace plim {

enum class CharsetFamily { kCp437, kUtf8, kSingleByte, kUnknown };

struct CharsetIdentity {
  CharsetFamily family = CharsetFamily::kUnknown;
  std::string_view system_name;  // the converter's name (kSingleByte only), "CP866"
};

// What `name` (a kludge's set name, any case) is.
CharsetIdentity IdentifyCharset(std::string_view name);

}  // namespace plim
