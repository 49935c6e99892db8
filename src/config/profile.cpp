/*
 * Splits profile text into lines held in two parallel vectors, one as written and one upper-cased.
 * Lookups match section and key on the upper-cased copy, then cut the value from the original at
 * the same index and offset, so both vectors must stay in step and upper-casing must keep each
 * line's length. Integer lookups go through the string lookup, and the free functions load the
 * file afresh per call.
 */
#include "config/profile.h"

#include "common/strings.h"
#include "common/text_convert.h"
#include "platform/file_system.h"

namespace plim {

ProfileText ProfileText::FromBytes(std::string_view bytes) {
  ProfileText p;
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] != '\x1A') {
    std::size_t end = i;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r' && bytes[end] != '\x1A') ++end;
    p.lines_.emplace_back(bytes.substr(i, end - i));
    p.upper_.push_back(UpperCase(p.lines_.back()));
    // CR LF, a lone CR or a lone LF ends the line.
    if (end < bytes.size() && bytes[end] == '\r') ++end;
    // CR is tested before LF so that CR LF ends one line; LF CR would give an extra empty line.
    if (end < bytes.size() && bytes[end] == '\n') ++end;
    i = end;
  }
  return p;
}

ProfileText ProfileText::Load(FileSystem& fs, std::string_view file_name) {
  auto bytes = fs.ReadWholeFile(file_name);
  if (!bytes.ok()) return ProfileText();
  return FromBytes(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

std::string ProfileText::GetString(std::string_view section, std::string_view key,
                                   std::string_view default_value) const {
  const std::string header = "[" + UpperCase(section) + "]";
  const std::string prefix = UpperCase(key) + "=";
  std::size_t i = 0;
  while (i < upper_.size() && upper_[i] != header) ++i;
  std::string value;
  // The increment steps past the header; with no header found, i is already at the end and the
  // default results.
  for (++i; i < upper_.size(); ++i) {
    if (upper_[i].compare(0, prefix.size(), prefix) == 0) {
      value = lines_[i].substr(prefix.size());
      // The first match wins even when its value is empty, so a later duplicate is not consulted.
      break;
    }
  }
  return value.empty() ? std::string(default_value) : value;
}

std::int16_t ProfileText::GetInt(std::string_view section, std::string_view key,
                                 std::int16_t default_value) const {
  std::string text = GetString(section, key, "");
  std::int32_t v = 0;
  if (text.empty() || !ParseDecimal(text, &v)) return default_value;
  // Out-of-range numbers wrap: 40000 becomes -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFF));
}

std::string ReadProfileString(FileSystem& fs, std::string_view file_name, std::string_view section,
                              std::string_view key, std::string_view default_value) {
  return ProfileText::Load(fs, file_name).GetString(section, key, default_value);
}

std::int16_t ReadProfileInt(FileSystem& fs, std::string_view file_name, std::string_view section,
                            std::string_view key, std::int16_t default_value) {
  return ProfileText::Load(fs, file_name).GetInt(section, key, default_value);
}

}  // namespace plim
