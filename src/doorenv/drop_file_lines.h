// The lines of a text drop file, read leniently as BBSes write them: LF or CR LF endings
// (a CR before the LF is dropped), a last line without a line end counts, a final line end
// does not start an empty line, and DOS end-of-file marks (0x1A) at the end are ignored.
// Line n of the file is at index n - 1; lines that are not there read as absent.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plim {

class DropFileLines {
 public:
  DropFileLines() = default;
  explicit DropFileLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  static DropFileLines Split(std::string_view content);
  // DOOR.SYS: line 14 may hold a raw password digest that contains LF bytes, followed by
  // more bytes up to a NUL (a Linux BBS writes it so), of no fixed length. When the naive
  // split leaves the fields after it out of shape, line 14 ends at the first LF after which
  // they fit: 15 a level (0-65535), 16, 18 and 19 numbers, 17 (a date) and 20 not; when no
  // LF gives that (with all of lines 15-20 there), the naive split stays (and its level is judged by the
  // reader).
  static DropFileLines SplitDoorSys(std::string_view content);

  std::size_t count() const { return lines_.size(); }
  // Line n (1-based) or nullopt when the file has fewer lines.
  std::optional<std::string> Line(std::size_t n) const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  // Lines 1-13 of `naive`, then `password` as line 14, then `after`.
  static DropFileLines WithPassword(const DropFileLines& naive, std::string_view password,
                                    const DropFileLines& after);
  std::vector<std::string> lines_;
};

}  // namespace plim
