/*
 * Finds character-set kludges in message text, parses them and rewrites them. Reading and
 * rewriting share one scan: find a ^A, run to the kludge's end, and let CharsetValue decide
 * whether the keyword matches. FindCharsetKludge also needs a value that parses, while
 * WithCharsetKludgesAsCp437 replaces a kludge on its keyword alone.
 */
#include "common/charset_kludge.h"

#include "common/char_classes.h"
#include "common/strings.h"

namespace plim {

namespace {

constexpr std::size_t kMaxNameLength = 32;

// Leaves `pos` just after the word, so repeated calls walk the text; an empty result means no word
// is left.
std::string_view NextWord(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsBlankChar(text[pos])) ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && !IsBlankChar(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

bool IsKludgeEnd(char c) {
  return c == '\x01' || c == '\r' || c == '\n' || c == '\0';
}

// The value after "CHRS:" or "CHARSET:" (keyword in any case, blanks before the colon
// allowed) at the start of `kludge`; nullopt for any other kludge.
std::optional<std::string_view> CharsetValue(std::string_view kludge) {
  for (std::string_view keyword : {std::string_view{"CHRS"}, std::string_view{"CHARSET"}}) {
    if (kludge.size() < keyword.size() || UpperCase(kludge.substr(0, keyword.size())) != keyword) continue;
    std::size_t pos = keyword.size();
    while (pos < kludge.size() && IsBlankChar(kludge[pos])) ++pos;
    // Without the colon the keyword is only a prefix of some other word, as in "CHRSX: 1", and the
    // kludge is passed over.
    if (pos < kludge.size() && kludge[pos] == ':') return kludge.substr(pos + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<CharsetKludge> ParseCharsetKludgeValue(std::string_view value) {
  std::size_t pos = 0;
  const std::string_view name = NextWord(value, pos);
  if (name.empty() || name.size() > kMaxNameLength) return std::nullopt;
  // The casts matter where char is signed: bytes from 0x80 up would compare as negative.
  for (char c : name)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return std::nullopt;
  CharsetKludge k{UpperCase(name), std::nullopt};
  const std::string_view level = NextWord(value, pos);
  // A second word such as "10" or "x" leaves the level unset but keeps the name.
  if (level.size() == 1 && level[0] >= '0' && level[0] <= '9') k.level = level[0] - '0';
  return k;
}

std::optional<CharsetKludge> FindCharsetKludge(std::string_view text) {
  std::size_t pos = text.find('\x01');
  while (pos != std::string_view::npos) {
    std::size_t end = pos + 1;
    while (end < text.size() && !IsKludgeEnd(text[end])) ++end;
    if (const auto value = CharsetValue(text.substr(pos + 1, end - pos - 1))) {
      if (auto k = ParseCharsetKludgeValue(*value)) return k;
    }
    // Searches from `end` itself, because the byte that ended this kludge may be the ^A of the
    // next one.
    pos = text.find('\x01', end);
  }
  return std::nullopt;
}

std::string WithCharsetKludgesAsCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t pos = text.find('\x01'); pos != std::string_view::npos; pos = text.find('\x01', pos + 1)) {
    std::size_t end = pos + 1;
    while (end < text.size() && !IsKludgeEnd(text[end])) ++end;
    if (!CharsetValue(text.substr(pos + 1, end - pos - 1))) continue;
    out.append(text.substr(copied, pos - copied));
    out += DoorCharsetKludgeLine();
    copied = end;
    // The loop searches from pos + 1, so this resumes exactly at `end`, where another ^A may
    // stand. In "a", ^A, "CHRS: X 2", CR the ^A is at 1 and `end` is 11; the CR is copied later
    // with the rest.
    pos = end - 1;
  }
  out.append(text.substr(copied));
  return out;
}

std::string DoorCharsetKludgeLine() {
  // The literal is split because a hex escape takes in every hex digit that follows, and the C of
  // CHRS is one.
  return "\x01"
         "CHRS: CP437 2";
}

}  // namespace plim
