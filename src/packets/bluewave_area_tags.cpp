/*
 * Works in two passes, so that every tag short enough to stay unchanged is reserved before a
 * longer one is cut.
 */
#include "packets/bluewave_area_tags.h"

#include <set>

#include "common/strings.h"

namespace plim {

std::vector<std::string> BlueWavePresentedTags(const std::vector<std::string>& tags) {
  std::vector<std::string> out;
  out.reserve(tags.size());
  std::set<std::string> taken;
  for (const std::string& t : tags) {
    out.push_back(UpperCase(t));
    if (out.back().size() <= kBlueWaveTagLength) taken.insert(out.back());
  }
  for (std::string& t : out) {
    if (t.size() <= kBlueWaveTagLength) continue;
    std::string candidate = t.substr(0, kBlueWaveTagLength);
    for (int n = 1; taken.count(candidate) != 0; ++n) {
      const std::string suffix = "~" + std::to_string(n);
      // The suffix counts towards the 20 characters: "~1" keeps 18 of the tag, "~10" keeps 17.
      candidate = t.substr(0, kBlueWaveTagLength - suffix.size()) + suffix;
    }
    taken.insert(candidate);
    t = candidate;
  }
  return out;
}

}  // namespace plim
