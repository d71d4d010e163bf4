// Drawing the beasts: the ground pass of the map view and the drawers of the beasts in the air, which
// the draw list reaches by their kinds. Beast is an index into Beasts.
#pragma once

#include <cstdint>

// Walking beasts, remains, shadows, the snake's body and motes of the current floor.
void DrawBeastsOnGround();
void DrawGhost(int32_t Beast);
void DrawGhostNet(int32_t Beast);
void DrawSpider(int32_t Beast);
void DrawScorpion(int32_t Beast);
void DrawRat(int32_t Beast);
void DrawBat(int32_t Beast);
// WaterPass false: the normal pass of a frog's body.
void DrawFrog(int32_t Beast, bool WaterPass);
