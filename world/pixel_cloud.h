// The dissolving pixel cloud of a dead hero and the Magician's lightning spell.
#pragma once

#include <cstdint>

#include "data/graphics_sets.h"
#include "world/world_types.h"

// The Magician's hand by facing direction, in the hero sprite's 256-based frame: the bolts start there.
extern const TBoltPoint HandOffsets[16];

// Turns a hero's sprite frame (nullptr: none) into the cloud's points.
void InitPixelCloud(TPixelCloud &Cloud, const TFrameRec *Frame);
// Moves the cloud's points; once per tick for a player that is out.
void TickPixelCloud(TPixelCloud &Cloud);
// Draws a pixel cloud with its origin at the map point (X, Y).
void DrawPixelCloud(int32_t X, int32_t Y, const TPixelCloud &Cloud);
// Sets the bolt's glow offsets from its start and end and rebuilds its jagged line.
void AimLightningBolt(TLightningBolt &Bolt, int32_t Width, int32_t Spread);
void DrawLightningBolt(const TLightningBolt &Bolt, bool ToScreen, int32_t YOffset);
