// The MAX terminal's "Text Reader" window, byte for byte: the commands that draw the window,
// its frame and the Quit/Top/Bottom/Previous/More buttons (rows 1..22), the command sent
// while the pager waits for a key (row 23), and the command of one text line. FF is 0xFF;
// every row from 3 on ends with CR LF.
#pragma once

#include <string>
#include <string_view>

namespace plim {

// Row 1..23 of the window command table.
std::string MaxWindowRow(int row);
// Rows 1..22: the window set-up.
std::string MaxWindowSetup();
// One line of text at pixel row y: FF 7E 8E "5,<y>,0,3,'<line>'" FF CR LF.
std::string MaxTextLine(int y, std::string_view line);

}  // namespace plim
