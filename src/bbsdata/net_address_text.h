// ParseNetAddress: "zone:net/node.point" (point optional) to a NetAddress. A part that is
// not an unsigned 16-bit decimal number (an empty one included) gives 0.
#pragma once

#include <string_view>

#include "common/net_address.h"

namespace plim {

NetAddress ParseNetAddress(std::string_view text);

}  // namespace plim
