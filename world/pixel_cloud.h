// The dissolving pixel cloud of a dead hero and the Magician's lightning spell.
#pragma once

#include <cstdint>
#include "world/world_types.h"


// Draws a pixel cloud with its origin at the map point (X, Y).
void DrawPixelCloud(int32_t X, int32_t Y, const TPixelCloud &Cloud);
void DrawLightningBolt(const TLightningBolt &Bolt, bool ToScreen, int32_t YOffset);
