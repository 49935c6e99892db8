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
  // DOOR.SYS: line 14 may hold a raw 16-byte password digest that contains LF bytes (a
  // Linux BBS writes it so). When the naive split would shift the fields after it, line 14
  // is taken as exactly those 16 bytes: the 16 bytes from its start contain an LF, a line
  // end follows them, the line after them is a number, and the fields after it fit better
  // that way than in the naive split (15, 16, 18, 19 numbers; 17, a date, and 20 not).
  static DropFileLines SplitDoorSys(std::string_view content);

  std::size_t count() const { return lines_.size(); }
  // Line n (1-based) or nullopt when the file has fewer lines.
  std::optional<std::string> Line(std::size_t n) const;
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace plim
