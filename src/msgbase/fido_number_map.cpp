/*
 * Keeps the set of message numbers in a directory as a bitmap, with a side table holding only the
 * file names that differ from the standard form. A scan turns each listed name into a number and
 * records it through Mark. Queries then work from memory alone, so a file added or removed later
 * shows only after Mark, Unmark or another scan. Number 0 is never marked, which lets it serve as
 * the "none" answer.
 */
#include "msgbase/fido_number_map.h"

#include <bit>
#include <cctype>

#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace plim {
namespace {
// Rounded up so that the top number fits: 32063 / 64 gives 500 words, and 31999 is bit 63 of word
// 499.
constexpr std::size_t kWords = (FidoNumberMap::kMaxNumber + 64) / 64;
}  // namespace

FidoNumberMap::FidoNumberMap() : bits_(kWords, 0) {}

void FidoNumberMap::Clear() {
  bits_.assign(kWords, 0);
  names_.clear();
}

void FidoNumberMap::Scan(FileSystem& fs, const std::string& host_dir,
                         const std::vector<ListedEntry>& entries) {
  Clear();
  for (const ListedEntry& e : entries) {
    const std::uint32_t n = FidoNumberOfName(e.name);
    if (n == 0) continue;
    if (e.kind != ListedKind::kRegularFile) {
      if (e.kind != ListedKind::kUnknown && e.kind != ListedKind::kSymlink) continue;
      Result<PathFacts> facts = fs.StatOnDisk(JoinPath(host_dir, e.name));
      if (!facts.ok() || !facts->is_regular) continue;
    }
    // Two case variants of one number: the lower-case name is the one other Linux
    // programs see, so it wins; between others the first in name order.
    if (Present(n)) {
      // With "5.MSG" kept, "05.msg" replaces it because '0' sorts before '5'; "5.msg" would
      // replace either, so the listing order does not matter.
      const std::string kept = FileName(n);
      if (kept == FidoFileNameOf(n) || (e.name != FidoFileNameOf(n) && kept < e.name)) continue;
    }
    Mark(n, e.name);
  }
}

bool FidoNumberMap::Present(std::uint32_t n) const {
  return n >= 1 && n <= kMaxNumber && (bits_[n / 64] >> (n % 64) & 1) != 0;
}

void FidoNumberMap::Mark(std::uint32_t n, std::string name) {
  if (n < 1 || n > kMaxNumber) return;
  bits_[n / 64] |= std::uint64_t{1} << (n % 64);
  if (!name.empty() && name != FidoFileNameOf(n)) {
    names_[n] = std::move(name);
  } else {
    // Drops a variant name left by an earlier Mark, which FileName would otherwise go on
    // returning.
    names_.erase(n);
  }
}

void FidoNumberMap::Unmark(std::uint32_t n) {
  if (n < 1 || n > kMaxNumber) return;
  bits_[n / 64] &= ~(std::uint64_t{1} << (n % 64));
  names_.erase(n);
}

std::uint32_t FidoNumberMap::High(std::uint32_t low) const {
  for (std::size_t w = kWords; w-- > 0;) {
    if (bits_[w] == 0) continue;
    // Highest set bit: if word 1 holds only bit 6, it has 57 leading zeros, and 64 + 63 - 57 = 70.
    std::uint32_t n = static_cast<std::uint32_t>(w * 64 + 63 - std::countl_zero(bits_[w]));
    return n >= low ? PriorAtOrBelow(n, low) : 0;
  }
  return 0;
}

std::uint32_t FidoNumberMap::Count(std::uint32_t low) const {
  std::uint32_t count = 0;
  for (std::uint64_t w : bits_) count += static_cast<std::uint32_t>(std::popcount(w));
  for (std::uint32_t n = 0; n < low && n <= kMaxNumber; ++n)
    if (Present(n)) --count;
  return count;
}

std::uint32_t FidoNumberMap::NextAtOrAbove(std::uint32_t n, std::uint32_t low) const {
  if (n < low) n = low;
  if (n < 1) n = 1;
  while (n <= kMaxNumber) {
    // The shift discards numbers below n, so the trailing zeros are the distance to the next one;
    // an empty remainder skips to the next word, as from 70 to 128.
    std::uint64_t w = bits_[n / 64] >> (n % 64);
    if (w != 0) {
      n += static_cast<std::uint32_t>(std::countr_zero(w));
      return n <= kMaxNumber ? n : 0;
    }
    n = (n / 64 + 1) * 64;
  }
  return 0;
}

std::uint32_t FidoNumberMap::PriorAtOrBelow(std::uint32_t n, std::uint32_t low) const {
  if (n > kMaxNumber) n = kMaxNumber;
  // With low at 0 the loop condition would always hold and the unsigned n would wrap below 0.
  if (low < 1) low = 1;
  for (; n >= low; --n)
    if (Present(n)) return n;
  return 0;
}

std::string FidoNumberMap::FileName(std::uint32_t n) const {
  auto it = names_.find(n);
  return it != names_.end() ? it->second : FidoFileNameOf(n);
}

std::uint32_t FidoNumberOfName(std::string_view name) {
  auto dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 10) return 0;
  // Taken from the first dot, so "5.msg.bak" has the extension "msg.bak" and is refused.
  std::string_view ext = name.substr(dot + 1);
  if (ext.size() != 3) return 0;
  static constexpr char kExt[] = "msg";
  for (int i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(ext[i])) != kExt[i]) return 0;
  std::uint32_t n = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n <= FidoNumberMap::kMaxNumber ? n : 0;
}

std::string FidoFileNameOf(std::uint32_t n) {
  return std::to_string(n) + ".msg";
}

}  // namespace plim
