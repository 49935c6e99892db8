// The two area-list screens of the configuration menu: choosing the tagged areas (the
// areas that go into the caller's packets) and resetting the caller's last-read pointers.
// Both list the areas page by page, 15 areas the caller may use per page (areas not
// granted and division entries take no line, so pages can overlap), and both test access
// with the caller's level of this session.
//
// Paging: the next page starts 15 areas on, or at AreaCount - 16 when that would pass the
// last area, and never below 1 (40 areas: 1, 16, 31, 24, 39, 24, ...).
#pragma once

#include <cstdint>
#include <string_view>

#include "session/session.h"

namespace plim {

inline constexpr int kAreasPerPage = 15;

// The first area of the page after the one starting at `first`.
int NextAreaPage(int first, int area_count);

// Draws one page of the area list under `title`, starting at area `first`.
void ShowAreaPage(Session& session, std::string_view title, int first);

// The tagging screen: a list of area numbers separated by commas toggles them (an area the
// caller may not use is never tagged, but a tagged one can be untagged); S tags all the
// caller may use, D clears every tag, C or Enter pages, Q leaves.
void ChooseBases(Session& session);
// Toggles the areas of a typed list; items that are not plain numbers in 1..AreaCount are
// ignored.
void ToggleAreaList(Session& session, std::string_view list);
void SelectAllBases(Session& session);
void DeselectAllBases(Session& session);

// The reset screen: an area number (tagged first when it is not) or D for every tagged
// area runs ResetOneArea; Enter pages, Q leaves.
void ResetMessages(Session& session);
// Asks for the new last-read pointer of the area just opened: Enter sets it to the highest
// message number, n to the n-th message (its ordinal); an answer holding Q quits (true).
bool ResetOneArea(Session& session);

// The area number typed in the reset screen: the longest leading part of `text` that is a
// decimal number (0 when none is).
int ResetAreaNumber(std::string_view text);

}  // namespace plim
