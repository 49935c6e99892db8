/*
 * Turns a done/total ratio into a fixed-width text bar followed by a percentage.
 */
#include "bbsdata/progress_bar.h"

#include <cmath>

namespace plim {

std::string ProgressBar(std::uint32_t total, std::uint32_t done) {
  if (total == 0 || done == 0) return {};
  if (done > total) done = total;
  const double r = static_cast<double>(done) / total;
  // Rounds to tenths of a cell, then cuts: 1 of 3 gives 133, so 13 cells.
  const int filled = static_cast<int>(std::lround(r * 400)) / 10;
  const long percent = std::lround(r * 100);
  std::string s(static_cast<std::size_t>(filled), '\xDB');
  s.append(static_cast<std::size_t>(40 - filled), '\xB0');
  s += " (" + std::to_string(percent) + "%)";
  return s;
}

}  // namespace plim
