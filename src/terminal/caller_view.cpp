/*
 * Draws the pause bar, then takes one key and drops its value.
 */
#include "terminal/caller_view.h"

namespace plim {

void CallerView::PressAnyKey() {
  out.ColorText(1, 0, "\xB0\xB1\xB2");
  out.ColorText(15, 1, " Press Any Key To Continue ");
  out.ColorText(1, 0, "\xB2\xB1\xB0");
  keys.GetKey();
}

}  // namespace plim
