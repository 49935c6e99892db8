// Text helpers on door paths (DOS style, '\' separators). They only edit the text; the
// file-system helpers of file_utils.h turn door paths into host paths.
#pragma once

#include <string>
#include <string_view>

namespace plim {

// Trimmed of blanks, upper-cased, '\' appended unless it ends in one ("" gives "\").
// AddBackslash(" c:\door ") == "C:\DOOR\".
std::string AddBackslash(std::string_view path);
// Trimmed of blanks, trailing '\' characters removed.
std::string StripBackslash(std::string_view path);
// Trimmed of blanks; everything up to and including the last '\' removed.
std::string ExtractFileName(std::string_view path);
// Trimmed of blanks; a path ending in '\' as it is, else the part up to and including the
// last '\', or "" when there is none.
std::string ExtractFilePath(std::string_view path);

}  // namespace plim
