// The message numbers present in a *.MSG area directory: one bit per number 1..31999,
// made from one read of the directory: its regular "N.msg" files (any letter case; the
// whole name before ".msg" must be decimal digits), and the file name found for each number
// that is not the lower-case "N.msg" the Linux FidoNet software creates (an existing case
// variant wins: "5.MSG" is message 5 and stays "5.MSG").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/directory_listing.h"
#include "platform/file_system.h"

namespace plim {

class FidoNumberMap {
 public:
  static constexpr std::uint32_t kMaxNumber = 31999;

  FidoNumberMap();

  // Clears the map and marks every message file among `entries`, the listing of the
  // directory `host_dir` (on disk). Only an entry whose kind the listing does not tell (or
  // a link) costs a stat.
  void Scan(FileSystem& fs, const std::string& host_dir, const std::vector<ListedEntry>& entries);
  void Clear();

  bool Present(std::uint32_t n) const;
  // Marks n present; `name` is the file's name when it is not "n.msg".
  void Mark(std::uint32_t n, std::string name = {});
  void Unmark(std::uint32_t n);

  // Numbers below `low` are ignored by the queries (an echomail area's 1.msg).
  std::uint32_t High(std::uint32_t low) const;  // 0 when none
  std::uint32_t Count(std::uint32_t low) const;
  std::uint32_t NextAtOrAbove(std::uint32_t n, std::uint32_t low) const;   // 0 when none
  std::uint32_t PriorAtOrBelow(std::uint32_t n, std::uint32_t low) const;  // 0 when none

  // The file name of message n: as found by the scan, else "n.msg".
  std::string FileName(std::uint32_t n) const;

 private:
  std::vector<std::uint64_t> bits_;
  std::unordered_map<std::uint32_t, std::string> names_;
};

// The number of a message file name ("12.msg", "12.MSG", "0012.Msg"); 0 when the name is
// not one (no digits, other characters, an extension other than .msg, 0 or above 31999).
std::uint32_t FidoNumberOfName(std::string_view name);

// "n.msg", the name a new message file gets.
std::string FidoFileNameOf(std::uint32_t n);

}  // namespace plim
