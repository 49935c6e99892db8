/*
 * Edits door paths purely as text, trimming blanks first and treating only '\' as a separator: a
 * '/' or a drive colon is an ordinary character, so ExtractFileName("C:FILE") returns the whole
 * text.
 */
#include "common/door_path_text.h"

#include "common/strings.h"

namespace plim {

std::string AddBackslash(std::string_view path) {
  std::string p = UpperCase(Trim(path, ' '));
  if (p.empty() || p.back() != '\\') p += '\\';
  return p;
}

std::string StripBackslash(std::string_view path) {
  return TrimRight(Trim(path, ' '), '\\');
}

std::string ExtractFileName(std::string_view path) {
  std::string p = Trim(path, ' ');
  std::size_t at = p.rfind('\\');
  return at == std::string::npos ? p : p.substr(at + 1);
}

std::string ExtractFilePath(std::string_view path) {
  std::string p = Trim(path, ' ');
  std::size_t at = p.rfind('\\');
  return at == std::string::npos ? std::string() : p.substr(0, at + 1);
}

}  // namespace plim
