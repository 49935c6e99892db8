// ScreenColours: the fixed colours of the door's screen furniture (boxes, input fields,
// menu options, the text pager). Set at start-up and not changed afterwards.
#pragma once

#include <cstdint>

namespace plim {

struct ScreenColours {
  std::uint8_t title_fg = 15, title_bg = 3;            // title bar of a box
  std::uint8_t box_bg = 1;                             // box inside/frame, bracket and shadow bg
  std::uint8_t shadow_fg = 8, shadow_bg = 0;           // box shadow
  std::uint8_t frame_light_fg = 9;                     // left and top frame lines
  std::uint8_t frame_dark_fg = 0;                      // right and bottom frame lines
  std::uint8_t field_text_fg = 15, field_text_bg = 1;  // text inside an input field
  std::uint8_t field_bracket_fg = 14;                  // "[" "]" of an input field
  std::uint8_t menu_bracket_fg = 9, menu_bracket_bg = 0;
  std::uint8_t menu_key_fg = 14, menu_key_bg = 0;
  std::uint8_t menu_text_fg = 13, menu_text_bg = 0;
  std::uint8_t pager_fg = 3;  // text of the text pager
};

}  // namespace plim
