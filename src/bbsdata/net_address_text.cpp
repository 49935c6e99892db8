#include "bbsdata/net_address_text.h"

#include <cstdint>
#include <string>

namespace plim {

namespace {

std::uint16_t Part(std::string_view s) {
  s = s.substr(0, 10);
  if (s.empty()) return 0;
  std::uint32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
    if (v > 0xFFFF) return 0;
  }
  return static_cast<std::uint16_t>(v);
}

// The text between two positions (npos = the end); empty when the range is inverted.
std::string_view Between(std::string_view t, std::size_t from, std::size_t to) {
  if (from > t.size()) return {};
  if (to == std::string_view::npos || to > t.size()) to = t.size();
  if (to < from) return {};
  return t.substr(from, to - from);
}

}  // namespace

NetAddress ParseNetAddress(std::string_view t) {
  const std::size_t colon = t.find(':'), slash = t.find('/'), dot = t.find('.');
  NetAddress a;
  // Zone: before ':' (none without one); net: after ':' (or from the start) up to '/'.
  a.zone = colon == std::string_view::npos ? 0 : Part(Between(t, 0, colon));
  const std::size_t net_from = colon == std::string_view::npos ? 0 : colon + 1;
  a.net = Part(Between(t, net_from, slash));
  if (slash == std::string_view::npos) return {a.zone, a.net, 0, 0};
  if (dot != std::string_view::npos && dot > slash) {
    a.node = Part(Between(t, slash + 1, dot));
    a.point = Part(Between(t, dot + 1, std::string_view::npos));
  } else {
    a.node = Part(Between(t, slash + 1, std::string_view::npos));
    a.point = 0;
  }
  return a;
}

}  // namespace plim
