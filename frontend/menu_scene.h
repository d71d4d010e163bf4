// The living map behind the menu screens.
#pragma once

#include <cstdint>

struct TGroundFrameRow;
struct TPlacedFrame;

// The scene's size in cells and its ground-frame rows (one list per cell row); nullptr until loaded.
extern uint16_t MenuSceneWidth;
extern uint16_t MenuSceneHeight;
extern TGroundFrameRow *MenuSceneGround;

// Draws one ground-row object of the scene; the terrain walk calls it while the menu runs. The flag has
// no effect.
void DrawMenuSceneObject(const TPlacedFrame &Frame, int16_t Flag);

// Draws the animated scene behind the menu screens.
void DrawMenuScene();
