// The memory figure the door shows on the local screen and logs at session start: the
// system's available memory in bytes (what new work can have without swapping).
#pragma once

#include <cstdint>
#include <string>

namespace plim {

std::uint64_t FreeHeapBytes();

// "Available: <n> MB", the figure the local screen shows at column 61, row 24.
std::string AvailableMemoryText(std::uint64_t bytes);

}  // namespace plim
