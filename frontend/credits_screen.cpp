// The credits roll: the lines rise from the bottom edge at 50 pixels a second; Escape, or 35 seconds,
// ends it.
#include "core/game_state.h"
#include "core/input.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_screens.h"
#include "frontend/menu_widgets.h"
#include "frontend/texts.h"
#include "render/font_text.h"

int32_t CreditsTime = 0;

namespace {
constexpr uint16_t KeyEscape = 27;
constexpr int32_t CreditsSteps = 3500;
} // namespace

void CreditsScreen() {
    CreditsTime += FrameTicks;
    const int top = 600 - static_cast<int>(CreditsTime * 0.5);
    for (int i = 0; i < CreditsLineCount; ++i)
        DrawTextCentered(CreditsTexts[i], 400, static_cast<int16_t>(top + 16 * i), MenuTextR, MenuTextG,
                         MenuTextB, 255);
    if (LastKey == KeyEscape || CreditsTime > CreditsSteps) {
        ResetMenuGlow();
        MenuState = msMainMenu;
    }
}
