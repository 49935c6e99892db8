/*
 * Reads and builds the kludge lines that carry zones and points. ApplyFidoKludgeLine overwrites
 * single fields of addresses that the caller has already filled, and the two builders produce
 * lines it can read back.
 */
#include "msgbase/fido_kludge.h"

#include <cctype>

#include "common/text_convert.h"

namespace plim {
namespace {

// Leaves *out alone on failure, so callers keep the value they had.
bool ParseU16(std::string_view text, std::uint16_t* out) {
  std::int32_t v = 0;
  // The range check precedes the narrowing cast: 70000 is refused instead of wrapping to 4464.
  if (!ParseDecimal(text, &v) || v < 0 || v > 0xFFFF) return false;
  *out = static_cast<std::uint16_t>(v);
  return true;
}

// The zone of "zone:net/node"; false when the word has no numeric zone.
bool ZoneOf(std::string_view word, std::uint16_t* zone) {
  auto colon = word.find(':');
  return colon != std::string_view::npos && ParseU16(word.substr(0, colon), zone);
}

}  // namespace

void ApplyFidoKludgeLine(std::string_view line, NetAddress& orig, NetAddress& dest) {
  if (!line.empty() && line.front() == '\n') line.remove_prefix(1);
  if (line.empty() || line.front() != '\x01') return;
  line.remove_prefix(1);
  std::string keyword;
  for (char c : line.substr(0, 4)) keyword += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::uint16_t v = 0;
  if (keyword == "INTL") {
    // Word 1 is the keyword and the destination comes before the origin. Each zone is applied by
    // itself, so a bad one does not block the other.
    if (ZoneOf(NthWord(2, line), &v)) dest.zone = v;
    if (ZoneOf(NthWord(3, line), &v)) orig.zone = v;
  } else if (keyword == "TOPT") {
    if (ParseU16(NthWord(2, line), &v)) dest.point = v;
  } else if (keyword == "FMPT") {
    if (ParseU16(NthWord(2, line), &v)) orig.point = v;
  }
}

std::string FidoIntlLine(const NetAddress& dest, const NetAddress& orig) {
  return "\x01INTL " + AddrToTextNoPoint(dest) + " " + AddrToTextNoPoint(orig) + "\r";
}

std::string FidoPointLine(std::string_view keyword, std::uint16_t point) {
  return "\x01" + std::string(keyword) + " " + std::to_string(point) + "\r";
}

}  // namespace plim
