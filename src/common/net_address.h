// NetAddress: a FidoNet address zone:net/node.point, each part 16-bit (point 0: no point),
// and its two text forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plim {

struct NetAddress {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;
  friend bool operator==(const NetAddress&, const NetAddress&) = default;
};

// "2:250/100.3", or "2:250/100" when the point is 0.
std::string AddrToText(const NetAddress& a);
// "2:250/100" whatever the point (the INTL kludge form).
std::string AddrToTextNoPoint(const NetAddress& a);

// Reads "zone:net/node" or "zone:net/node.point" (decimal, each part 0..65535, no blanks).
// False, leaving *out alone, for any other text.
bool ParseNetAddress(std::string_view text, NetAddress* out);

}  // namespace plim
