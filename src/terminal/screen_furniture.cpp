// The pieces menus are built from: coloured menu options, the selection prompt, the
// "press any key" bar, banner texts, titled boxes with a shadow, one-key buttons and the
// door banner. CP437 box and shade characters go to both sides as they are.
#include <string>

#include "terminal/door_io.h"

namespace plim {
namespace {

// A count of zero or less gives an empty string; cast unchecked, a negative one would become a
// huge size. DrawBox relies on this when a title is wider than its bar.
std::string Repeat(char ch, int n) {
  return n > 0 ? std::string(static_cast<std::size_t>(n), ch) : std::string();
}

}  // namespace

// The key is set apart from the rest of the word: 'Q' with "uit" shows "[Q]uit ". The menu text
// colour stays set afterwards.
void DoorIo::MenuItem(char key, std::string_view text) {
  SetColor(colours().menu_bracket_fg, colours().menu_bracket_bg);
  OutText("[");
  SetColor(colours().menu_key_fg, colours().menu_key_bg);
  OutChar(key);
  SetColor(colours().menu_bracket_fg, colours().menu_bracket_bg);
  OutText("]");
  SetColor(colours().menu_text_fg, colours().menu_text_bg);
  OutText(std::string(text) + " ");
}

void DoorIo::MenuItemAt(int x, int y, char key, std::string_view text) {
  GotoXY(x, y);
  MenuItem(key, text);
}

void DoorIo::YourSelection() {
  ColorText(9, 0, "Y");
  ColorText(11, 0, "o");
  ColorText(15, 0, "ur Selecti");
  ColorText(11, 0, "o");
  ColorText(9, 0, "n");
  ColorText(8, 0, ": ");
}

void DoorIo::PressAnyKey() {
  view().PressAnyKey();
}

void DoorIo::BannerText(std::string_view s) {
  // The shades thicken to a solid block in colour 1, the background of the text, so the ends run
  // into it without a seam.
  ColorText(1, 0, "\xB0\xB1\xB2\xDB");
  ColorText(15, 1, s);
  ColorText(1, 0, "\xDB\xB2\xB1\xB0");
}

// The shadow needs one column right of x2 and one row below y2. For x1 = 10 and x2 = 20 the title
// bar and frame fill columns 10 to 20, the side shadow stands in 21 and the lower shadow runs from
// 12 to 21. The title is not cut to fit.
void DoorIo::DrawBox(int x1, int y1, int x2, int y2, std::string_view title) {
  const ScreenColours& c = colours();
  const int inner = x2 - x1 - 1;
  GotoXY(x1, y1);
  const std::string bar = " " + std::string(title);
  ColorText(c.title_fg, c.title_bg, bar + Repeat(' ', x2 - x1 + 1 - static_cast<int>(bar.size())));

  GotoXY(x1, y1 + 1);
  ColorText(c.frame_light_fg, c.box_bg, "\xDA" + Repeat('\xC4', inner));
  ColorText(c.frame_dark_fg, c.box_bg, "\xBF");
  ColorText(c.shadow_fg, c.shadow_bg, "\xDB");

  for (int y = y1 + 2; y <= y2 - 1; ++y) {
    GotoXY(x1, y);
    ColorText(c.frame_light_fg, c.box_bg, "\xB3" + Repeat(' ', inner));
    ColorText(c.frame_dark_fg, c.box_bg, "\xB3");
    ColorText(c.shadow_fg, c.shadow_bg, "\xDB");
  }

  GotoXY(x1, y2);
  ColorText(c.frame_light_fg, c.box_bg, "\xC0");
  ColorText(c.frame_dark_fg, c.box_bg, Repeat('\xC4', inner) + "\xD9");
  ColorText(c.shadow_fg, c.shadow_bg, "\xDB");

  GotoXY(x1 + 2, y2 + 1);
  ColorText(c.shadow_fg, c.shadow_bg, Repeat('\xDF', x2 - x1));
  SetColor(7, 0);
}

void DoorIo::DrawButton(int x, int y, char key, std::string_view text) {
  ColorTextAt(x, y, 4, 7, std::string(" ") + key);
  ColorText(0, 7, std::string(text) + " ");
  ColorText(0, colours().box_bg, "\xDC");
  GotoXY(x + 1, y + 1);
  // Three more than the text, for the leading space, the key and the trailing space. With x = 10
  // and "uit" the face fills 10 to 15, the half block stands at 16 and this row covers 11 to 16.
  ColorText(0, colours().box_bg, Repeat('\xDF', static_cast<int>(text.size()) + 3));
  SetColor(7, 0);
}

void DoorIo::ShowBanner() {
  console_.set_attr(0x07);
  ClearScreen();
  HorizontalRule(1, 0, 79);
  WriteCaseColoured(program_name(), true);
  WriteCaseColoured(program_description(), true);
  WriteCaseColoured(program_notice(), true);
  HorizontalRule(1, 0, 79);
}

}  // namespace plim
