/*
 * Builds the byte strings that draw a text window with a button bar on a terminal. Rows 1 and 2
 * are literals, while the later rows come from a table and share one framing helper with the text
 * lines. Nothing is sent or stored here; the functions only return strings.
 */
#include "session/max_window.h"

#include <array>

namespace plim {
namespace {

struct Row {
  char command;
  const char* parameters;
};

// Rows 3..23: the command byte after FF 7E and its ASCII parameters.
constexpr std::array<Row, 21> kRows = {{
    {'\xFD', ""},
    {'\x80', "1,21,638,47,1,'Text Reader'"},
    {'\x9F', "1,48,637,349,246"},
    {'\xA2', "0,47,638,350,8"},
    {'\x9F', "1,351,637,390,243"},
    {'\xA2', "0,350,638,391,8"},
    {'\x90', "1,351,637,390"},
    {'\xAE', "10,361,80,20,81"},
    {'\xAE', "100,361,80,20,84"},
    {'\xAE', "190,361,80,20,66"},
    {'\xAE', "280,361,80,20,80"},
    {'\xAE', "370,361,80,20,13"},
    {'\x8E', "38,363,4,2,'Q{0}uit'"},
    {'\x8E', "128,363,4,2,'T{0}op'"},
    {'\x8E', "209,363,4,2,'B{0}ottom'"},
    {'\x8E', "295,363,4,2,'P{0}revious'"},
    {'\x8E', "394,363,4,2,'M{0}ore'"},
    {'\xFE', ""},
    {'\xAF', "0"},
    {'\x8B', ""},
    {'\x8C', ""},
}};

std::string Command(char command, std::string_view parameters) {
  std::string s = "\xFF\x7E";
  s += command;
  s += parameters;
  s += "\xFF\r\n";
  return s;
}

}  // namespace

std::string MaxWindowRow(int row) {
  if (row == 1) return "\r\n";
  if (row == 2) return "\x0C\r\n";
  if (row < 3 || row > 23) return {};
  // The table begins at row 3, so row 4 reads entry 1 (command 80). The range check above keeps
  // the index within 0 to 20.
  const Row& r = kRows[static_cast<std::size_t>(row - 3)];
  return Command(r.command, r.parameters);
}

std::string MaxWindowSetup() {
  std::string s;
  for (int row = 1; row <= 22; ++row) s += MaxWindowRow(row);
  return s;
}

std::string MaxTextLine(int y, std::string_view line) {
  return Command('\x8E', "5," + std::to_string(y) + ",0,3,'" + std::string(line) + "'");
}

}  // namespace plim
