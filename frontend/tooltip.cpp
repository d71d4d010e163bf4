/*
 * Holds two text lines that stay set until SetTooltip replaces both, and draws them in the menu
 * text colour from one shared x, so their left edges line up.
 */
#include "frontend/tooltip.h"

#include "core/input.h"
#include "frontend/menu_layout.h"
#include "render/font_text.h"

std::string TooltipLine1;
std::string TooltipLine2;

void SetTooltip(const std::string &Line1, const std::string &Line2) {
    TooltipLine1 = Line1;
    TooltipLine2 = Line2;
}

void DrawTooltip() {
    const int16_t x = static_cast<int16_t>(MouseState.X + 10);
    DrawText(TooltipLine1, x, static_cast<int16_t>(MouseState.Y + 15), MenuTextR, MenuTextG, MenuTextB, 200);
    DrawText(TooltipLine2, x, static_cast<int16_t>(MouseState.Y + 30), MenuTextR, MenuTextG, MenuTextB, 200);
}
