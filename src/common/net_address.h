// NetAddress: a FidoNet address zone:net/node.point, each part 16-bit.
#pragma once

#include <cstdint>

namespace plim {

struct NetAddress {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;
  friend bool operator==(const NetAddress&, const NetAddress&) = default;
};

}  // namespace plim
