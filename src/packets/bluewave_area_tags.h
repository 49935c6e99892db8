// The tags a BlueWave packet presents its areas under. The packet's .INF holds 20
// characters of an area's tag and a reply's .UPL record names its area by that text, so
// areas whose tags are longer, or agree in their first 20 characters, need tags of their
// own. The writer and the importer compute them from the same list of areas, so a reply
// finds the area the packet showed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plim {

inline constexpr std::size_t kBlueWaveTagLength = 20;

// For the areas in the order given (each its presented tag: the echo tag, or the name when
// it has none; empty for a division entry), the tag each is shown under: upper-cased; a
// tag of at most 20 characters as it is; a longer one cut to 20, and when that is taken
// (by any tag of the list), its end replaced by "~" and the smallest number that makes it
// unique. Tags of 20 characters or fewer are never changed, so the names readers already
// know stay. An empty entry stays empty.
std::vector<std::string> BlueWavePresentedTags(const std::vector<std::string>& tags);

}  // namespace plim
