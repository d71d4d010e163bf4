// The two-line tooltip that follows the pointer over the menu item under it.
#pragma once

#include <string>

extern std::string TooltipLine1;
extern std::string TooltipLine2;

// Stores the tooltip of this menu frame (the frame clears it first, so it lasts while the pointer stays).
void SetTooltip(const std::string &Line1, const std::string &Line2);
// Draws the lines 10 pixels right of the pointer, 15 and 30 pixels below it.
void DrawTooltip();
