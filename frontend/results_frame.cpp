// The results table of a finished level, shared by the match results and the single-player level
// results: a row per player with its numbers, and the level's game history as a row of icons per player,
// scrolled sideways through the strips at its sides or its scroll bar.
#include "frontend/results_frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/fights.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_widgets.h"
#include "frontend/texts.h"
#include "render/font_text.h"
#include "render/menu_sprites.h"
#include "render/panel.h"

// Signed: positive moves the view to later events, negative back towards the first. It outlives
// the frame, which is what lets the table glide on after the button is let go.
float ResultsScrollSpeed = 0.0f;

namespace {

// One step serves both directions: the history's columns lie 44 pixels apart and so do the
// players' rows, so a change here moves the rows as well.
constexpr int ColumnStep = 44;
constexpr int RowCapacity = 7;
constexpr TClipRect ResultsClipRect{210, 35, 760, 390};
// A row's name stays inside the left column's panel.
constexpr int RowHeadWidth = 158;
// Both are counted per tick: from rest, 0.15 a tick reaches the limit of 25 after 167 ticks.
constexpr float StripAcceleration = 0.15f, MaxScrollSpeed = 25.0f;

bool InLeftStrip() {
    return MouseInRect(180, 70, 200, 400);
}
bool InRightStrip() {
    return MouseInRect(770, 70, 790, 400);
}

// The edges 180, 200, 770 and 790, between 70 and 400, are also the numbers of the strips' mouse
// tests, so both have to be moved together.
void DrawPanels(bool match) {
    const int16_t rows[4] = {40, 70, 400, 430};
    const int16_t columns[5] = {10, 180, 200, 770, 790};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            DrawPanel(columns[c], rows[r], columns[c + 1], rows[r + 1], 10);
    if (match)
        DrawPanel(400, 430, 790, 590, 10);
}

// The scroll position follows the strips held down, glides to a stop when they are let go, and stays
// within the history's width.
void Scroll() {
    // The content's width less the 570 pixels of the middle panel (200 to 770). Ten events give
    // 440 + 228 - 570 = 98; seven give -34, so there is nothing to scroll.
    const int32_t max = FrameEventCount * ColumnStep + 228 - 570;
    if (MouseState.Left && InLeftStrip()) {
        ResultsScrollSpeed = std::max(-MaxScrollSpeed, ResultsScrollSpeed - StripAcceleration * FrameTicks);
    } else if (MouseState.Left && InRightStrip()) {
        ResultsScrollSpeed = std::min(MaxScrollSpeed, ResultsScrollSpeed + StripAcceleration * FrameTicks);
    } else {
        // Slowing down once per tick, not once per frame, keeps the glide equally long at low and
        // high frame rates. Two ticks turn a speed of 10 into 6.4.
        for (int i = 0; i < FrameTicks; ++i)
            ResultsScrollSpeed *= 0.8f;
        // Multiplying alone would leave an ever smaller rest, so a tiny speed is cut to zero.
        if (std::fabs(ResultsScrollSpeed) < 0.1f)
            ResultsScrollSpeed = 0.0f;
    }
    MenuAnimValue += FrameTicks * ResultsScrollSpeed;
    // The lower bound is applied last, so a negative max still ends at 0. The cast below relies on
    // it: a float of -1 or less has no defined value as uint16_t.
    MenuAnimValue = std::max(0.0f, std::min(MenuAnimValue, static_cast<float>(max)));
    MenuAnimTarget = static_cast<uint16_t>(MenuAnimValue);
    DrawResultsScrollBar(max);
}

void ScrolledText(const std::string &text, int x, int y, uint8_t alpha = 255) {
    DrawTextCenteredClipped(text, static_cast<int16_t>(x), static_cast<int16_t>(y), MenuTextR, MenuTextG,
                            MenuTextB, alpha, ResultsClipRect);
}

// The picture of map item `item` with its corner at (x, y) (a key's part, or a door key tinted with the key
// colour); nothing for an item the map does not have.
void ItemPicture(int item, int x, int y) {
    if (item < 0 || item >= MapItemsInMap())
        return;
    const int type = MapItems[item].ItemType;
    // Types from 100 on count from frame 21 (103 gives 24) and are drawn in white; a lower type is
    // the frame number itself and takes the key colour.
    if (type >= 100)
        DrawSpriteInRect(SetMapKeys, static_cast<int16_t>(21 + type - 100), static_cast<int16_t>(x - 238),
                         static_cast<int16_t>(y - 232), 255, 255, 255, 255, 0, ResultsClipRect);
    else
        DrawSpriteInRect(SetMapKeys, static_cast<int16_t>(type), static_cast<int16_t>(x - 220),
                         static_cast<int16_t>(y - 220), KeyColorR, KeyColorG, KeyColorB, 255, 0,
                         ResultsClipRect);
}

void Icon(int frame, int x, int y, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255) {
    DrawSpriteInRect(SetMenuGH, static_cast<int16_t>(frame), static_cast<int16_t>(x), static_cast<int16_t>(y),
                     r, g, b, 255, 0, ResultsClipRect);
}

void DrawEvent(const TFrameEvent &e, int x, int y) {
    switch (e.Kind) {
    case GameEventDeath:
        Icon(0, x, y);
        break;
    case GameEventKilled:
        Icon(1, x, y);
        Icon(10 + e.Other, x, y);
        break;
    case 2:
        Icon(2, x, y);
        break;
    case GameEventItemTaken:
        ItemPicture(e.Other, x, y);
        break;
    case GameEventSkullKey:
        Icon(4, x, y);
        break;
    case GameEventItemPut:
        Icon(8, x, y, KeyColorR, KeyColorG, KeyColorB);
        ItemPicture(e.Other, x, y);
        break;
    case GameEventKeyUsed:
        Icon(9, x, y);
        // ItemPicture tests the range too, but the type is read here before that call, so the
        // bound must come first. Items of type 100 and up leave the bare icon.
        if (e.Other < MapItemsInMap() && MapItems[e.Other].ItemType < 100)
            ItemPicture(e.Other, x, y);
        break;
    case GameEventLevelWon:
        Icon(3, x, y);
        break;
    default:
        break;
    }
}

void DrawHistory(int scroll) {
    const int players = std::min<int>(PlayersInGame(), RowCapacity);
    const int count = FrameEventsLogged();
    for (int i = 0; i < count; ++i) {
        const TFrameEvent &e = FrameEvents[i];
        // Unscrolled, event 0 stands at 420 and event 7 at 728; event 8, at 772, lies past the
        // clip's right edge of 760 and is skipped.
        const int x = 420 - scroll + ColumnStep * i;
        // Only what can show: the events are the host's list on a network client.
        if (x + ColumnStep < ResultsClipRect.Left || x > ResultsClipRect.Right || e.Player >= RowCapacity)
            continue;
        DrawEvent(e, x, 82 + ColumnStep * e.Player);
        // Times alternate above and below the rows, so neighbours on one line are 88 pixels apart.
        // The lower line follows the last row: four players give 370 - 3 * 44 = 238.
        const int labelY = i % 2 == 0 ? 70 : 370 - (7 - players) * ColumnStep;
        ScrolledText(FormatGameTime(e.Time), x + 22, labelY);
    }
}

void DrawStripArrows() {
    const uint8_t left = InLeftStrip() ? 255 : MenuDimAlpha, right = InRightStrip() ? 255 : MenuDimAlpha;
    for (int k = 0; k <= 20; ++k) {
        const auto y = static_cast<int16_t>(70 + 15 * k);
        DrawTextCentered("<", 190, y, MenuTextR, MenuTextG, MenuTextB, left);
        DrawTextCentered(">", 780, y, MenuTextR, MenuTextG, MenuTextB, right);
    }
}

// The part of a row every results table shows: number, name, hero and the computer or human icon.
void RowHead(int i, const std::string &name, const std::string &hero, bool computer) {
    const auto y0 = static_cast<int16_t>(75 + ColumnStep * i);
    DrawText(std::to_string(i + 1) + ":", 17, y0, MenuTextR, MenuTextG, MenuTextB, 255);
    DrawText(FitTextToWidth(name, RowHeadWidth), 17, static_cast<int16_t>(y0 + 12), MenuTextR, MenuTextG,
             MenuTextB, 255);
    DrawText(hero, 17, static_cast<int16_t>(y0 + 26), MenuTextR, MenuTextG, MenuTextB, MenuDimAlpha);
    DrawSprite(SetMenu, computer ? 30 : 31, 38, static_cast<int16_t>(y0 + 5), MenuTextR, MenuTextG, MenuTextB,
               255, 0);
}

} // namespace

// Scrolling is settled before s is read, so titles, numbers and history move by the same amount
// within a frame. Besides drawing, the call takes mouse input and stores the Score of the players
// shown.
void DrawResultsFrame(bool Match) {
    DrawSprite(SetMenu, 1, 400, 2, 255, 255, 255, 255, 1);
    DrawPanels(Match);
    Scroll();
    const int s = MenuAnimTarget;
    DrawTextCentered(MenuTexts[81], 95, 42, MenuTextR, MenuTextG, MenuTextB, 250);
    const struct {
        int Text, X;
    } titles[2][4] = {{{98, 247}, {83, 317}, {99, 385}, {85, 492}},
                      {{82, 235}, {83, 305}, {84, 375}, {85, 490}}};
    for (const auto &t : titles[Match ? 1 : 0])
        ScrolledText(MenuTexts[t.Text], t.X - s, 42, 250);

    // In a match, row i joins lobby slot i with player record i, so both arrays have to be in the
    // same order.
    const int rows = std::min<int>(Match ? LobbySlotCount : PlayerCount, RowCapacity);
    for (int i = 0; i < rows; ++i) {
        TPlayerRec &p = PlayerRecords[i];
        // A win weighs as much as 30 kills: 2 wins and 5 kills give 65. It is stored in both
        // modes, though only the match rows print it.
        p.Score = p.LevelsWon * 30 + p.Kills;
        const int y0 = 75 + ColumnStep * i, numbersY = y0 + 12;
        if (Match) {
            const tPlayers_List_Player &slot = LobbySlots[i];
            RowHead(i, slot.Name, std::string("(").append(TableText(HeroShortNames, slot.Hero)).append(")"),
                    slot.IsComputer);
            if (!slot.Connected)
                DrawText("______________", 17, static_cast<int16_t>(y0 + 5), MenuTextR, MenuTextG, MenuTextB,
                         255);
            if (slot.Ready)
                DrawText("~", 51, static_cast<int16_t>(y0 - 3), MenuTextR, MenuTextG, MenuTextB, 255);
            ScrolledText(std::to_string(p.LevelsWon), 235 - s, numbersY);
            ScrolledText(std::to_string(p.Kills), 305 - s, numbersY);
            ScrolledText(std::to_string(p.Score), 375 - s, numbersY);
        } else {
            RowHead(i, p.Name, TableText(HeroShortNames, p.HeroClass), p.IsComputer);
            if (p.LevelWinner)
                ScrolledText("~", 250 - s, numbersY);
            ScrolledText(std::to_string(p.Kills), 320 - s, numbersY);
            ScrolledText(std::to_string(p.Deaths), 385 - s, numbersY);
        }
    }
    DrawHistory(s);
    DrawStripArrows();
}

std::string FormatGameTime(int32_t Hundredths) {
    // Negative times count as 0 and fractions are dropped: 12345 gives 123 seconds, shown as
    // "2:03". Minutes are not split into hours, so 360000 gives "60:00".
    const int32_t seconds = std::max(Hundredths, 0) / 100;
    const int32_t rest = seconds % 60;
    return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}
