// Reading keys of an INI-style text file ("plim.ini") by the door's rules:
// - lines end at LF, CR LF or a lone CR; a Ctrl-Z (0x1A) ends the file, as in DOS text
//   files; lines are kept whole, however long (a value naming a file must never be cut);
// - the section starts at the first line equal to "[" + section + "]" (compared
//   upper-cased, the whole line: no blanks around it);
// - from the line after it to the end of the file (later sections included), the first line
//   starting with key + "=" (compared upper-cased, nothing between key and "=") gives the
//   value: the rest of the line as written, not trimmed; there are no comments;
// - an empty or missing value gives the default.
// ProfileText holds the file's lines, so a loader reads the file once and looks every key
// up in memory with exactly the results of reading it again per key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plim {

class FileSystem;

class ProfileText {
 public:
  // An empty profile: every lookup gives its default (a missing or unreadable file).
  ProfileText() = default;
  // The lines of a file's bytes.
  static ProfileText FromBytes(std::string_view bytes);
  // The named file; empty when it cannot be read.
  static ProfileText Load(FileSystem& fs, std::string_view file_name);

  // The value of the key in the section (or a later one), or the default.
  std::string GetString(std::string_view section, std::string_view key, std::string_view default_value) const;
  // The value as a signed decimal number kept in 16 bits (higher bits dropped); the default
  // when it is empty, absent or not a number.
  std::int16_t GetInt(std::string_view section, std::string_view key, std::int16_t default_value) const;

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> upper_;  // the lines upper-cased, for matching headers and keys
};

// One lookup in the named file (read each call).
std::string ReadProfileString(FileSystem& fs, std::string_view file_name, std::string_view section,
                              std::string_view key, std::string_view default_value);
std::int16_t ReadProfileInt(FileSystem& fs, std::string_view file_name, std::string_view section,
                            std::string_view key, std::int16_t default_value);

}  // namespace plim
