// The results of a single-player level: the results table of its players, the hero's name plate, and the
// spending of the level-up points the level won.
#include <cmath>

#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "core/settings.h"
#include "data/graphics_sets.h"
#include "data/saves.h"
#include "frontend/current_save.h"
#include "frontend/hero_portrait.h"
#include "frontend/hero_screens.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_widgets.h"
#include "frontend/results_frame.h"
#include "frontend/texts.h"
#include "render/font_text.h"
#include "render/menu_sprites.h"

int32_t HeroStrengthShown(int32_t Hero) {
    return Hero >= 1 && Hero <= HeroClassCount ? static_cast<int32_t>(HeroStrength[Hero]) : 0;
}

int32_t HeroSpeedShown(int32_t Hero) {
    return Hero >= 1 && Hero <= HeroClassCount ? static_cast<int32_t>(HeroWalkSpeed[Hero] * 10.0f) : 0;
}

namespace {
std::string PointsText(int points) {
    if (points == 0)
        return MenuTexts[100];
    if (points == 1)
        return MenuTexts[101];
    return MenuTexts[102] + std::to_string(points) + MenuTexts[103];
}

// A text button that spends a level-up point on a press, while there are points and the value has not
// reached the most a hero can have.
void SpendButton(int text, int16_t y, uint8_t &spentOn) {
    const bool points = CurrentSave.Points > 0 && spentOn < MaxHeroPoints;
    const bool hovered = TextButton(MenuTexts[text], 400, y, MenuTextR, MenuTextG, MenuTextB,
                                    points ? 255 : MenuDimAlpha, MenuDimAlpha);
    if (points && hovered && MouseState.LeftPressed) {
        ++spentOn;
        --CurrentSave.Points;
    }
}
} // namespace

void LevelResultsScreen() {
    ResultsScreenActive = 1;
    DrawResultsFrame(false);
    DrawPanel(10, 450, 790, 590, 10);
    DrawSprite(SetMenu, 10, 400, 434, 255, 255, 255, 255, 1);
    DrawPanel(310, 469, 490, 499, 5);
    DrawTextCentered(FitTextToWidth(P1Name, 170), 400, 469, MenuTextR, MenuTextG, MenuTextB, 255);
    const int hero = CurrentSave.Hero;
    DrawTextCentered(MenuTexts[7] + std::to_string(HeroStrengthShown(hero) + CurrentSave.StrengthPoints), 400,
                     491, MenuTextR, MenuTextG, MenuTextB, 200);
    DrawTextCentered(MenuTexts[8] + std::to_string(HeroSpeedShown(hero) + CurrentSave.SpeedPoints), 400, 507,
                     MenuTextR, MenuTextG, MenuTextB, 200);
    DrawTextCentered(PointsText(CurrentSave.Points), 400, 523, MenuTextR, MenuTextG, MenuTextB, 255);
    SpendButton(104, 539, CurrentSave.StrengthPoints);
    SpendButton(105, 555, CurrentSave.SpeedPoints);
    if (ScreenButton(18, 732, 538)) {
        SaveCurrentHero();
        MenuState = msLevels;
        ReplaceConfirmed = 0;
        LoadHeroPortrait(P1Type, P1Pal, PortraitSlotFrame);
    }
}
