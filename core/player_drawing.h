// Drawing the heroes on the current floor of the view being drawn: the figure with its light colour,
// fades and effects, its shadow, its part below the water surface and the cloud of a dissolved hero.
#pragma once

#include <cstdint>

// WaterPass false: the ordinary pass from the draw list; true: the water pass of DrawPlayersSorted.
void DrawPlayer(uint16_t Player, bool WaterPass);
void DrawPlayerShadow(uint16_t Player);
// The water pass: the wading players from the top of the map to the bottom.
void DrawPlayersSorted();
void DrawDeadPlayer(uint16_t Player);

// The frame of the hero's shadow set for an animation frame (-1 when there is none).
int32_t HeroShadowFrame(int32_t heroClass, int32_t animFrame);
