// The campaign's hero screens: the single-player menu, creating a hero (and the question before one of the
// same name and class is replaced), the saved heroes and the question before one is removed, the level
// choice and the world introduction.
#include "frontend/hero_screens.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/player_types.h"
#include "core/random.h"
#include "core/settings.h"
#include "data/graphics_sets.h"
#include "data/saves.h"
#include "frontend/current_save.h"
#include "frontend/hero_portrait.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_widgets.h"
#include "frontend/results_frame.h"
#include "frontend/texts.h"
#include "frontend/tooltip.h"
#include "media/music.h"
#include "media/sound.h"
#include "render/font_text.h"
#include "render/menu_sprites.h"

uint8_t PlayTutorialChoice = 1;
uint8_t ReplaceConfirmed = 0;

namespace {

constexpr uint16_t KeyEscape = 27;
constexpr int16_t FrameMenuHeading = 0, FrameSavedHeroes = 7, FrameBack = 17, FrameNewHero = 22;
constexpr int16_t FramePrevHero = 24, FrameNextHero = 25, FrameRefuse = 37, FrameAccept = 38;
constexpr int16_t FrameNewHeroTitle = 39, FrameListDown = 41, FrameListUp = 42, FramePlay = 43;
constexpr int16_t FrameHeroBack = 44;
// Rows are 16 pixels apart from y 344, so the seventh starts at 440, still inside the list panel
// that ends at 476.
constexpr int VisibleSaveRows = 7;
constexpr int16_t ClassArrowHeight = 30;
// The dimming panel behind a question: its wide border fades the screen towards the middle.
constexpr int16_t DimBorder = 300;
// The saved heroes' rows fit inside their panel's border.
constexpr int SaveListTextWidth = 390;
// The inside of the new hero's name plate.
constexpr int NamePlateWidth = 170;

void GoTo(uint16_t state) {
    ResetMenuGlow();
    MenuState = state;
}

// LastKey is read but not cleared here, so a second test in the same frame sees the same key.
bool EscapePressed() {
    return LastKey == KeyEscape;
}

void Text(const std::string &text, int16_t x, int16_t y, uint8_t alpha) {
    DrawTextCentered(text, x, y, MenuTextR, MenuTextG, MenuTextB, alpha);
}

// The hero picture of P1Type, from the portrait slot.
void DrawHeroPicture(int16_t x, int16_t y) {
    // The slot holds one portrait at a time, so LoadHeroPortrait must have run since P1Type last
    // changed; ChangeClass and the screens that set P1Type call it for that reason.
    DrawSubFrame(SetMenu, PortraitSlotFrame, x, y, 255, 255, 255, 255, P1Type);
}

// The class texts centred on X from Y: its name, strength, speed (each raised by the spent points) and
// special skill.
void DrawClassTexts(int16_t x, int16_t y, int strengthPoints, int speedPoints) {
    Text(TableText(HeroNamesUpper, P1Type), x, y, 255);
    Text(MenuTexts[7] + std::to_string(HeroStrengthShown(P1Type) + strengthPoints), x,
         static_cast<int16_t>(y + 16), 200);
    Text(MenuTexts[8] + std::to_string(HeroSpeedShown(P1Type) + speedPoints), x, static_cast<int16_t>(y + 32),
         200);
    Text(MenuTexts[9] + TableText(HeroAbilities, P1Type), x, static_cast<int16_t>(y + 48), 200);
}

// A saved hero's row: its name, cut to leave its class in view within MaxWidth.
std::string HeroListText(const tSP_SaveGame &save, int maxWidth) {
    // The class suffix is measured first and the name gets the width that remains. Saves of the
    // same name thus stay distinguishable by their class, however long the name is.
    const std::string hero = " (" + TableText(HeroNames, save.Hero) + ")";
    return FitTextToWidth(save.Name, maxWidth - TextWidth(hero)) + hero;
}

// Keeps the list's first row where the last page is still full. With 10 saves an index of 5
// becomes 3, and with 7 saves or fewer it becomes 0. It must run after each change of the index or
// of the number of saves.
void ClampSaveGameIndex() {
    SaveGameIndex =
        static_cast<int16_t>(std::max(0, std::min<int>(SaveGameIndex, SaveGameCount - VisibleSaveRows)));
}

void ChangeClass(int step) {
    // Steps through the classes in a ring. The class is made zero-based, and HeroClassCount is
    // added before the remainder so that a step of -1 never gives a negative one: with 7 classes,
    // class 1 goes to (0 - 1 + 7) % 7 + 1 = 7, and class 7 steps forward to 1.
    P1Type = static_cast<uint8_t>(
        (std::clamp<int>(P1Type, 1, HeroClassCount) - 1 + step + HeroClassCount) % HeroClassCount + 1);
    PlayMenuClick();
    LoadHeroPortrait(P1Type, P1Pal, PortraitSlotFrame);
}

// The new-hero screen; Live false draws it still behind the replace question.
void DrawNewHero(bool live) {
    DrawSpriteCentered(SetMenu, FrameNewHeroTitle, 400, 23, 255, 255, 255, 255);
    HeroInfoToggle = 1;
    HeroPanelState1 = 40;
    HeroInfoPanel(1);
    DrawPanel(400, 50, 790, 400, 10);
    DrawPanel(400, 400, 790, 520, 10);
    DrawPanel(400, 520, 790, 590, 10);
    if (live && TextFocus == 1)
        EditLine(P1Name, 150);
    DrawHeroPicture(370, -72);
    DrawClassTexts(595, 280, 0, 0);
    DrawPanel(505, 357, 685, 387, 5);
    // A name wider than its plate (a saved hero's, or one from game.ini) shows its end, where typing goes on.
    const bool caret = live && TextFocus == 1 && CursorBlink;
    // The test counts the caret's underscore whether or not it is showing, so the name does not
    // jump between the centred and the tail layout as the caret blinks.
    if (TextWidth(P1Name + "_") > NamePlateWidth)
        DrawTextTail(P1Name, 510, 358, static_cast<int16_t>(NamePlateWidth - TextWidth("_")), MenuTextR,
                     MenuTextG, MenuTextB, 255, caret);
    else
        DrawTextCenteredCaret(P1Name, 595, 358, MenuTextR, MenuTextG, MenuTextB, 255, caret);
    // Both arrows change P1Type at once, after the portrait and class texts of this frame are
    // drawn, so the new class shows from the next frame. The still drawing uses the idle form,
    // which takes no clicks.
    if (live) {
        if (MenuButton(FramePrevHero, 485, 358, ClassArrowHeight, MenuGlowFloor, MenuPressedZoom,
                       MenuHoverZoom))
            ChangeClass(-1);
        if (MenuButton(FrameNextHero, 705, 358, ClassArrowHeight, MenuGlowFloor, MenuPressedZoom,
                       MenuHoverZoom))
            ChangeClass(1);
    } else {
        DrawMenuButtonIdle(FramePrevHero, 485, 358);
        DrawMenuButtonIdle(FrameNextHero, 705, 358);
    }
    // The option is also used by the lobby. A value above 2 would match none of the three names
    // below and would go into the hero's record as its difficulty.
    LobbyOption = std::min<uint8_t>(LobbyOption, 2);
    Text(MenuTexts[106], 595, 408, 255);
    for (uint8_t k = 0; k < 3; ++k) {
        const std::string &name = MenuTexts[21 + k];
        // The names stand at x 495, 595 and 695, centred as a group under the heading at 595.
        const auto x = static_cast<int16_t>(495 + 100 * k);
        if (k == LobbyOption) {
            DrawTextCenteredMark(name, x, 433, MenuTextR, MenuTextG, MenuTextB, 255, true);
        } else if (!live) {
            Text(name, x, 433, MenuDimAlpha);
        } else if (TextButton(name, x, 433, MenuTextR, MenuTextG, MenuTextB, 170, MenuDimAlpha) &&
                   MouseState.LeftPressed) {
            PlayMenuClick();
            LobbyOption = k;
        }
    }
    const std::string tutorial = TableText(MenuTexts2, 0);
    const bool hovered =
        PlayTutorialChoice
            ? DrawTextHover("~" + tutorial, 509, 468, MenuTextR, MenuTextG, MenuTextB, 255, MenuDimAlpha)
            : DrawTextHover(tutorial, 532, 468, MenuTextR, MenuTextG, MenuTextB, 255, MenuDimAlpha);
    // The line is drawn with its hover look in both modes; testing live here keeps a click on the
    // replace question from changing the choice behind it.
    if (live && hovered && MouseState.LeftPressed) {
        PlayTutorialChoice = PlayTutorialChoice ? 0 : 1;
        PlayMenuClick();
    }
    // On the live screen NewHeroScreen draws these two buttons itself, at the same places, because
    // it has to react to them.
    if (!live) {
        DrawMenuButtonIdle(FrameHeroBack, 508, 540);
        DrawMenuButtonIdle(FramePlay, 691, 539);
    }
}

// The new hero's record, written, and its first game requested: the tutorial or the first level.
void CreateHero() {
    // The track before the Prisons' theme: the hero's first level begins with the theme.
    MusicTrackIndex = static_cast<int16_t>(MusicTrackCounts[0] - 2);
    // Starting from a blank record keeps points, levels and other progress of a previously chosen
    // hero out of the new one.
    CurrentSave = tSP_SaveGame{};
    CurrentSaveNotKept = 0;
    CurrentSave.Name = P1Name;
    CurrentSave.Hero = P1Type;
    CurrentSave.Palette = P1Pal;
    // The tutorial leaves 0 and a direct start sets 1. WorldIntroScreen shows the first world for
    // both values.
    CurrentSave.WorldVideos = PlayTutorialChoice ? 0 : 1;
    CurrentSave.Difficulty = LobbyOption;
    StopMusic();
    StopAllSounds();
    RequestSinglePlayerStart(PlayTutorialChoice != 0);
    MenuState = msWorldIntro;
    // Written last, when the name, class, palette and difficulty are all in the record.
    SaveCurrentHero();
}

// The saved heroes' list from SaveGameIndex; Live false draws it still behind the remove question, with
// CurrentSave's row lit.
void DrawSavedHeroes(bool live) {
    DrawMenuTitle();
    DrawSprite(SetMenu, FrameMenuHeading, 400, 300, 255, 255, 255, 255, 1);
    DrawPanel(170, 340, 580, 476, 10);
    DrawPanel(580, 340, 630, 476, 10);
    const bool up = live && MouseInRect(580, 340, 630, 408), down = live && MouseInRect(580, 409, 630, 476);
    DrawSprite(SetMenu, FrameListUp, 605, 348, 255, 255, 255, up ? 155 : 100, 1);
    DrawSprite(SetMenu, FrameListDown, 605, 410, 255, 255, 255, down ? 155 : 100, 1);
    if (live) {
        int step = 0;
        if (MouseState.LeftPressed && (up || down))
            step = up ? -1 : 1;
        // The wheel is tested after the arrows and replaces their step, so a click and a wheel
        // turn in the same frame move the list by one row, not two.
        if (MouseState.WheelDown)
            step = 1;
        else if (MouseState.WheelUp)
            step = -1;
        if (step != 0) {
            PlayMenuClick();
            // This may go one row past either end; the clamp below brings the index back before a
            // row is read.
            SaveGameIndex = static_cast<int16_t>(SaveGameIndex + step);
        }
    }
    ClampSaveGameIndex();
    if (SaveGameCount == 0)
        Text(MenuTexts[114], 375, 344, 255);
    const int count = SavesListed();
    for (int k = 0; k < VisibleSaveRows && SaveGameIndex + k < count; ++k) {
        const tSP_SaveGame &entry = SaveGames[static_cast<size_t>(SaveGameIndex + k)];
        const auto y = static_cast<int16_t>(344 + 16 * k);
        if (!live) {
            // Name and class together identify a save, the same pair FindSave is asked for when a
            // new hero is created.
            const bool chosen = entry.Name == CurrentSave.Name && entry.Hero == CurrentSave.Hero;
            Text(HeroListText(entry, SaveListTextWidth), 375, y, chosen ? 255 : MenuDimAlpha);
            continue;
        }
        if (!TextButton(HeroListText(entry, SaveListTextWidth), 375, y, MenuTextR, MenuTextG, MenuTextB, 255,
                        MenuDimAlpha))
            continue;
        // Nothing else on the screen tells that a hero is removed with the right button.
        SetTooltip(SavedHeroPlayTip, SavedHeroRemoveTip);
        if (MouseState.LeftReleased) {
            PlayMenuClick();
            // The level screen reads both sources: name and class for the picture and texts from
            // the P1 variables, points and levels from CurrentSave. Both have to be filled before
            // the state changes.
            CurrentSave = entry;
            CurrentSaveNotKept = 0;
            P1Name = entry.Name;
            P1Type = entry.Hero;
            P1Pal = entry.Palette;
            LoadHeroPortrait(P1Type, P1Pal, PortraitSlotFrame);
            GoTo(msLevels);
            return;
        }
        if (MouseState.RightReleased) {
            PlayMenuClick();
            // The question's screen names and deletes CurrentSave, so the record is copied here.
            // The P1 variables stay as they are, since no hero is chosen for play.
            MenuState = msRemoveHero;
            CurrentSave = entry;
            return;
        }
    }
}

// The difficulty a hero's record names, as the level screen shows it.
const std::string &DifficultyText(uint8_t difficulty) {
    // A difficulty other than 0 or 1 shows the third text, so an odd value in a record still gives
    // a valid index.
    return MenuTexts[difficulty == 0 ? 109 : difficulty == 1 ? 110 : 111];
}

// A level started from the level screen: a first level of a world marks the world as reached.
void PlayChosenLevel() {
    ResetMenuGlow();
    StopMusic();
    StopAllSounds();
    const int level = std::min<int>(CurrentSave.Level, CampaignLevelCount - 1);
    // Each world has five levels. Level 10 gives 10 / 5 + 1 = 3, the third world, and the larger
    // value is kept so that replaying an earlier world does not take back a later mark. Level 0
    // needs no mark, as WorldIntroScreen falls back to the first world.
    if (level % 5 == 0 && level > 0)
        CurrentSave.WorldVideos =
            std::max<uint8_t>(CurrentSave.WorldVideos, static_cast<uint8_t>(level / 5 + 1));
    RequestSinglePlayerStart(false);
    // Saved after the mark is raised, so the record written holds both the chosen level and the
    // world reached.
    SaveCurrentHero();
}

} // namespace

void SinglePlayerScreen() {
    DrawMenuTitle();
    DrawSprite(SetMenu, FrameMenuHeading, 400, 300, 255, 255, 255, 255, 1);
    if (ScreenButton(FrameNewHero, 400, 390)) {
        MenuState = msNewHero;
        // Each visit starts with the tutorial chosen, no replacement agreed, and a random class.
        // P1Name is left alone, so the last name is offered again. The class must be set before
        // the portrait is loaded for it.
        PlayTutorialChoice = 1;
        ReplaceConfirmed = 0;
        P1Type = static_cast<uint8_t>(1 + Random(HeroClassCount));
        P1Pal = 0;
        TextFocus = 1;
        LoadHeroPortrait(P1Type, P1Pal, PortraitSlotFrame);
        HeroPanelState2 = 255;
        ResetMenuGlow();
    }
    if (ScreenButton(FrameSavedHeroes, 400, 435)) {
        GoTo(msSavedHeroes);
        LoadSave();
    }
    if (ScreenButton(FrameBack, 400, 480) || EscapePressed())
        GoTo(msMainMenu);
}

// The form is drawn and edited first, so the play button and the search for an existing save work
// with the name and class as they stand after this frame's input.
void NewHeroScreen() {
    DrawNewHero(true);
    if (ScreenButton(FrameHeroBack, 508, 540) || EscapePressed())
        GoTo(msSinglePlayer);
    // An agreed replacement acts like a press on the play button. It also skips the search below,
    // which would otherwise find the same save and ask again without end.
    if (ScreenButton(FramePlay, 691, 539) || ReplaceConfirmed) {
        ResetMenuGlow();
        if (!ReplaceConfirmed && FindSave(P1Name, P1Type))
            MenuState = msReplaceHero;
        else
            CreateHero();
    }
}

// Draws from back to front: the still form, the dimming panel over the whole screen, then the
// question with its two buttons. Drawing the form with live off keeps typing and clicks from
// changing the name or class being asked about.
void ReplaceHeroScreen() {
    DrawNewHero(false);
    DrawPanel(0, 0, 800, 600, DimBorder);
    DrawPanel(200, 220, 600, 380, 10);
    Text(FitTextToWidth(P1Name, 380), 400, 235, 255);
    Text(MenuTexts[107], 400, 267, 255);
    Text(MenuTexts[108], 400, 283, 255);
    if (ScreenButton(FrameRefuse, 315, 320) || EscapePressed())
        GoTo(msNewHero);
    if (ScreenButton(FrameAccept, 471, 320)) {
        // Both answers lead back to the form; the flag is what makes the form create the hero
        // instead of waiting for input.
        GoTo(msNewHero);
        ReplaceConfirmed = 1;
    }
}

void SavedHeroesScreen() {
    DrawSavedHeroes(true);
    // A click on a row has already chosen the next screen. Going on would let Escape in the same
    // frame overwrite that choice.
    if (MenuState != msSavedHeroes)
        return;
    if (ScreenButton(FrameBack, 400, 480) || EscapePressed())
        GoTo(msSinglePlayer);
}

void RemoveHeroScreen() {
    DrawSavedHeroes(false);
    // A plain sprite, not a button, so the back button behind the question cannot be pressed.
    DrawSprite(SetMenu, FrameBack, 400, 480, 255, 255, 255, 255, 1);
    DrawPanel(0, 0, 800, 600, DimBorder);
    DrawPanel(150, 340, 650, 520, 10);
    Text(HeroListText(CurrentSave, 480), 400, 365, 255);
    Text(MenuTexts[115], 400, 397, 255);
    Text(MenuTexts[116], 400, 413, 255);
    if (ScreenButton(FrameRefuse, 317, 450) || EscapePressed())
        GoTo(msSavedHeroes);
    if (ScreenButton(FrameAccept, 471, 450)) {
        ResetMenuGlow();
        DeleteSave(CurrentSave);
        // One save fewer can leave the list scrolled too far: when the count falls from 8 to 7, a
        // first row of 1 has to become 0.
        ClampSaveGameIndex();
        MenuState = msSavedHeroes;
    }
}

void LevelsScreen() {
    DrawSprite(SetMenu, FrameMenuHeading, 400, 10, 255, 255, 255, 255, 1);
    DrawPanel(30, 60, 400, 570, 10);
    DrawPanel(400, 60, 770, 490, 10);
    DrawPanel(400, 490, 770, 570, 10);
    DrawHeroPicture(360, 3);
    Text(FitTextToWidth(P1Name, 350), 585, 353, 255);
    DrawClassTexts(585, 379, CurrentSave.StrengthPoints, CurrentSave.SpeedPoints);
    Text(DifficultyText(CurrentSave.Difficulty), 585, 449, MenuDimAlpha);
    Text(MenuTexts[112], 215, 75, 255);
    Text(MenuTexts[113], 215, 80, 255);
    for (int w = 0; w < CampaignWorldCount; ++w) {
        Text(TableText(WorldNamesUpper, w) + ":", 215, static_cast<int16_t>(107 + 112 * w), 255);
        for (int l = 0; l < 5; ++l) {
            // Levels are numbered through all worlds. The third level of the second world has w 1
            // and l 2, so n is 7 and its row is at 123 + 112 + 32 = 267.
            const int n = 5 * w + l;
            const auto y = static_cast<int16_t>(123 + 112 * w + 16 * l);
            const std::string title = TableText(MapNames, n);
            // Levels beyond the furthest one reached are drawn faintly and as plain text, so they
            // cannot be chosen. The current level is plain text too, at full strength.
            if (n > CurrentSave.LevelReached) {
                Text(title, 215, y, 32);
            } else if (n == CurrentSave.Level) {
                Text(title, 215, y, 255);
            } else if (TextButton(title, 215, y, MenuTextR, MenuTextG, MenuTextB, 255, MenuDimAlpha) &&
                       MouseState.LeftPressed) {
                PlayMenuClick();
                // A press selects the level in memory; it is written to the save when
                // PlayChosenLevel runs, not when the screen is left with the back button.
                CurrentSave.Level = static_cast<uint8_t>(n);
            }
        }
    }
    if (ScreenButton(FrameHeroBack, 503, 516) || EscapePressed())
        GoTo(msMainMenu);
    if (ScreenButton(FramePlay, 672, 516))
        PlayChosenLevel();
}

void WorldIntroScreen() {
    DrawPanel(0, 0, 800, 600, 70);
    DrawPanel(70, 70, 730, 530, 10);
    // The mark counts worlds from 1, so 3 gives index 2. A value outside 1..4, such as the 0 of a
    // hero starting with the tutorial, shows the first world.
    const int world =
        CurrentSave.WorldVideos >= 1 && CurrentSave.WorldVideos <= 4 ? CurrentSave.WorldVideos - 1 : 0;
    Text(TableText(WorldTitles, world), 400, 90, 255);
    DrawTextBlockCentered(95, 120, 705, 510, MenuTextR, MenuTextG, MenuTextB, 240,
                          TableText(WorldDescriptions, world));
    if (TextButton(MenuTexts[127], 400, 485, MenuTextR, MenuTextG, MenuTextB, 255, MenuDimAlpha) &&
        MouseState.LeftPressed) {
        StartGameRequest = 1;
        // The style before the depth's: the next transition, into the level, falls into the depth.
        TransitionStyle = 1;
        StopAllSounds();
    }
}
