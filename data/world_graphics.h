// The graphics of the world a map belongs to (sets 30..39) and the freeing of graphics sets.
#pragma once

#include <cstdint>

#include "data/texture_list.h" // LoadWorldGraphics, FreeSetTextures, TextureList

constexpr int WorldGraphicsFirstSet = 30;
constexpr int WorldGraphicsLastSet = 39;
constexpr int WorldCount = 4;

// One world's row: its set files in load order (set 30 onwards), its atlas and colour change.
struct TWorldGraphics {
    const char *const *Sets;
    int SetCount;
    const char *Atlas;
    float Brightness;
    float Saturation;
};

// Worlds 0 Prisons, 1 Caves, 2 Forest, 3 Rocks.
extern const TWorldGraphics WorldGraphics[WorldCount];

// Frees every frame of the set (shapes, pixels, mesh, heights; not the palette) and empties its header.
// The set's textures are not deleted: callers that want that call FreeSetTextures first.
void FreeGraphicsSet(int16_t Set);
// FreeGraphicsSet of the world sets 30..39.
void FreeWorldGraphicsSets();
// Drops the pixel streams of the world sets' frames; they are drawn from their atlas only.
void FreeWorldPixelData();
