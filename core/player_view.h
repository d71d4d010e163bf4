// The views of the players: each player's zoom, view rectangle and brightness, kept up once per tick,
// and the view state that all map drawing reads while one view is drawn.
#pragma once

#include <cstdint>

#include "core/window_layout.h" // ViewPortWidth, ViewPortHeight

// The view being drawn (or computed): loaded from a player's view by LoadPlayerView.
extern float Zoom;           // the view shows (1 - Zoom) x the view port size
extern int32_t ViewX, ViewY; // map position of the view's top-left corner
extern int16_t ViewWidth, ViewHeight;
extern int16_t ClipWidth, ClipHeight; // ViewWidth - 1, ViewHeight - 1
// Brightness of the view being drawn, 0..255 (255 = no fade); every alpha of the map drawing goes
// through AlphaTable, AlphaTable[i] = FadeLevel x i div 255.
extern uint16_t FadeLevel;
extern uint8_t AlphaTable[256];
// The FadeLevel AlphaTable was last built for; 65535 until the first build.
extern uint16_t AlphaTableLevel;

// Split-screen halves zoom in -0.3 .. 0.2, a single view in 0 .. 0.5.
constexpr float SplitZoomMin = -0.3f, SplitZoomMax = 0.2f;
constexpr float SingleZoomMin = 0.0f, SingleZoomMax = 0.5f;
// Steps of a wheel or zoom-default animation.
constexpr int ZoomAnimSteps = 30;

void LoadPlayerView(int16_t Player);
// The view port of the player's view (664 x 384 for a split-screen half, else 720 x 534), then as
// LoadPlayerView.
void SelectPlayerViewPort(int16_t Player);
// Recomputes the player's zoom, view rectangle and ViewFade; leaves the view state holding local
// player 1's view.
void UpdatePlayerView(uint16_t Player);
// Once per tick before the players act: the view brightens again by 5 a step.
void FadeInView(int16_t Player);
// Before a view is drawn: its fade becomes FadeLevel, and AlphaTable follows it.
void SetViewFade(int16_t Player);
