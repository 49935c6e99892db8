/*
 * Turns CP437 text into what the caller's terminal takes: a plain copy for CP437, a byte-by-byte
 * expansion for UTF-8.
 */
#include "terminal/caller_charset.h"

#include "platform/console_renderer.h"

namespace plim {

std::string ToCallerCharset(std::string_view text, CallerCharset charset) {
  if (charset == CallerCharset::kCp437) return std::string(text);
  std::string out;
  // The extra half is only a first guess; the string grows further if the glyphs need it.
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
      out += c;
    else
      out += Cp437ToUtf8(b);
  }
  return out;
}

}  // namespace plim
