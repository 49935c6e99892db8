// ProgressBar: the 40-cell bar the packet writers show while scanning:
// filled cells of 0xDB, empty cells of 0xB0, then " (NN%)". Text only; the caller draws it.
#pragma once

#include <cstdint>
#include <string>

namespace plim {

// Empty when total or done is 0; done is capped at total.
std::string ProgressBar(std::uint32_t total, std::uint32_t done);

}  // namespace plim
