/*
 * Chooses how a message's texts are to be decoded and then re-encodes them. ForKludge reduces to
 * ForName, which settles the outcome, family and table once; ToCp437 can then be called for each
 * text of the message. Conversion goes through Unicode: characters are decoded one by one into a
 * run, and the run is encoded whenever a kludge or the end of the text is reached.
 */
#include "common/charset_converter.h"

#include "common/cp437_encoder.h"
#include "common/strings.h"
#include "common/utf8_decoder.h"

namespace plim {

namespace {

constexpr char kKludgeStart = '\x01';
constexpr std::uint8_t kSoftLineEnd = 0x8D;

bool EndsKludge(char c) {
  return c == kKludgeStart || c == '\r' || c == '\n' || c == '\0';
}

// The next character of the text at `pos` in the message's set.
char32_t DecodeNext(std::string_view text, std::size_t& pos, CharsetFamily family,
                    const SingleByteTable* table) {
  if (family == CharsetFamily::kUtf8) {
    const std::size_t start = pos;
    const char32_t cp = DecodeUtf8Character(text, pos);
    // A lone soft line end is the FidoNet line byte, not damaged UTF-8.
    if (cp == kReplacementCharacter && pos == start + 1 &&
        static_cast<std::uint8_t>(text[start]) == kSoftLineEnd)
      return kSoftLineEnd;
    return cp;
  }
  // Only the single-byte family gets here, and ForName gives that family a loaded table; for UTF-8
  // `table` is null.
  const char32_t cp = (*table)[static_cast<std::uint8_t>(text[pos++])];
  return cp == kNoCharacter ? kReplacementCharacter : cp;
}

}  // namespace

std::string MessageCharset::ToCp437(std::string_view text) const {
  // Unknown sets return here too, so the decoder never runs without a usable family.
  if (outcome_ != CharsetOutcome::kConverted) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::u32string run;  // the characters since the last kludge, encoded together
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == kKludgeStart) {
      // The pending run goes out before the kludge is copied, or the kludge would land ahead of
      // the text it follows.
      AppendAsCp437(run, out);
      run.clear();
      // Steps over the ^A first, because the scan below stops at a ^A and would otherwise never
      // advance. The byte that ends the kludge is left for the outer loop.
      const std::size_t start = pos++;
      while (pos < text.size() && !EndsKludge(text[pos])) ++pos;
      out.append(text.substr(start, pos - start));
      continue;
    }
    run.push_back(DecodeNext(text, pos, family_, table_));
  }
  AppendAsCp437(run, out);
  return out;
}

MessageCharset CharsetConverter::ForKludge(const std::optional<CharsetKludge>& kludge) {
  return ForName(kludge ? std::string_view{kludge->name} : std::string_view{});
}

MessageCharset CharsetConverter::ForName(std::string_view name) {
  std::string upper = UpperCase(name);
  if (upper.empty()) return MessageCharset(CharsetOutcome::kUnchanged, "", CharsetFamily::kCp437, nullptr);
  const CharsetIdentity id = IdentifyCharset(upper);
  switch (id.family) {
    case CharsetFamily::kCp437:
      return MessageCharset(CharsetOutcome::kUnchanged, std::move(upper), id.family, nullptr);
    case CharsetFamily::kUtf8:
      return MessageCharset(CharsetOutcome::kConverted, std::move(upper), id.family, nullptr);
    case CharsetFamily::kUnknown:
      return MessageCharset(CharsetOutcome::kUnknown, std::move(upper), id.family, nullptr);
    case CharsetFamily::kSingleByte:
      break;
  }
  // The cache is keyed by converter name, not by the message's name, so CP866 and ALT share one
  // table.
  auto it = tables_.find(id.system_name);
  if (it == tables_.end())
    it = tables_.emplace(std::string(id.system_name), LoadSingleByteTable(std::string(id.system_name))).first;
  // A failed load stays in the map as nullopt, so later messages in that set don't try it again.
  if (!it->second)
    return MessageCharset(CharsetOutcome::kUnknown, std::move(upper), CharsetFamily::kUnknown, nullptr);
  // Map elements keep their address when others are inserted, so this pointer stays good while the
  // converter lives.
  return MessageCharset(CharsetOutcome::kConverted, std::move(upper), id.family, &*it->second);
}

}  // namespace plim
