/*
 * Converts network addresses to and from the form zone:net/node.point, leaving out a point of 0.
 * The parser moves one index through the text, and ReadPart stops at the first non-digit, which
 * its caller then checks as the separator.
 */
#include "common/net_address.h"

namespace plim {

std::string AddrToTextNoPoint(const NetAddress& a) {
  return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
}

std::string AddrToText(const NetAddress& a) {
  std::string s = AddrToTextNoPoint(a);
  if (a.point != 0) s += "." + std::to_string(a.point);
  return s;
}

namespace {

// Reads decimal digits up to a stop character (or the end); false when empty or > 65535.
bool ReadPart(std::string_view text, std::size_t* i, std::uint16_t* out) {
  std::size_t start = *i;
  std::uint32_t v = 0;
  while (*i < text.size() && text[*i] >= '0' && text[*i] <= '9') {
    v = v * 10 + static_cast<std::uint32_t>(text[*i] - '0');
    // Testing after each digit keeps v below 655360, so a long run of digits cannot overflow it.
    if (v > 0xFFFF) return false;
    ++*i;
  }
  if (*i == start) return false;
  *out = static_cast<std::uint16_t>(v);
  return true;
}

}  // namespace

// Parses into a local, so *out is unchanged on failure. "1:2/3." fails because a dot needs digits
// after it.
bool ParseNetAddress(std::string_view text, NetAddress* out) {
  NetAddress a;
  std::size_t i = 0;
  if (!ReadPart(text, &i, &a.zone) || i >= text.size() || text[i++] != ':') return false;
  if (!ReadPart(text, &i, &a.net) || i >= text.size() || text[i++] != '/') return false;
  if (!ReadPart(text, &i, &a.node)) return false;
  if (i < text.size()) {
    if (text[i++] != '.' || !ReadPart(text, &i, &a.point)) return false;
  }
  if (i != text.size()) return false;
  *out = a;
  return true;
}

}  // namespace plim
