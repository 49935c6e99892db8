// The free-heap figure the door shows on the local screen and logs at session start:
// what the allocator can report (free bytes it holds plus the memory available to it).
#pragma once

#include <cstdint>

namespace plim {

std::uint64_t FreeHeapBytes();

}  // namespace plim
