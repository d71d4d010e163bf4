// One frame of play: the single view of the first local player, or the two half-height views of a split
// screen (upper for LocalPlayer1, lower for LocalPlayer2), each with its map, fade mask, status panel and
// pointer; then the statistics, the debug overlays, the pause text and the in-game menu; then the frame is
// shown, or handed to the opening transition when it is the first frame of a game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The view state of the view being drawn (ViewX, ViewY and the rest) belongs to the players' views.
#include "core/player_view.h"

// The pointer image the menus and the game show (0 the plain arrow).
extern uint16_t CursorKind;

// The side bars that frame the map of a split-screen half in its 1024-unit-wide space.
constexpr int32_t SplitSideBarWidth = 180;

// Draws one frame of the game for every view and shows it.
void Draw_Game();
// The pointer of a mouse player, or the marker over a keyboard or joystick player's use target, in the
// current overlay space (the menus call it too, with InMenu set).
void DrawPointer(int32_t Player);
// Paints black every pixel of the current view's map area that the map pass left undrawn.
void DrawFadeMask();
// Clears the current split view's colour (no fade) or only its depth (fading) with one quad.
void ClearSplitDepth();
void DrawSplitSideBars(int32_t Width);

// One line of the statistics display: its height and its text.
struct TStatisticsLine {
    int16_t Y;
    std::string Text;
};
// The lines the statistics display shows for the current frame rates and network counts.
std::vector<TStatisticsLine> StatisticsLines();
