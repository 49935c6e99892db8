// Drop files as BBSes write them, built line by line for the tests.
#pragma once

#include <string>
#include <vector>

namespace plim::test {

// Joins lines with `eol` after each.
inline std::string JoinLines(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string out;
  for (const auto& l : lines) out += l + eol;
  return out;
}

// A DOOR.SYS of `count` lines (31, 36 or 52), the common fields filled in.
inline std::vector<std::string> DoorSysLines(std::size_t count) {
  std::vector<std::string> l(count, "");
  auto set = [&](std::size_t n, std::string v) {
    if (n <= count) l[n - 1] = std::move(v);
  };
  set(1, "COM2:");
  set(2, "19200");
  set(3, "8");
  set(4, "3");
  set(5, "57600");
  set(6, "Y");
  set(10, "JANE Q CALLER");
  set(11, "Springfield, OR");
  set(12, "555-111-2222");
  set(13, "555-333-4444");
  set(14, "SECRET");
  set(15, "120");
  set(16, "42");
  set(17, "12/01/26");
  set(18, "3600");
  set(19, "60");
  set(20, "GR");
  set(21, "24");
  set(26, "77");
  set(35, "Big Sysop");
  set(36, "Janie");
  return l;
}

inline std::vector<std::string> DorinfoLines() {
  return {"Test BBS",     "SAM", "SYSOP", "COM2", "38400 BAUD,N,8,1", " 0", "JOHN", "PUBLIC",
          "Anytown, USA", "1",   "100",   "45"};
}

}  // namespace plim::test
