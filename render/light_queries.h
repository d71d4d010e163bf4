// What the lit map primitives ask of the lights: the light-grid colour at a map point, the static light
// of a map cell at a point, the corner colours of a placed frame's mesh of sub-quads, and the tests of a
// sprite against the heroes that make an object in front of a hero see-through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/map_types.h"

// The light of one sub-quad of the frame being lit: per corner (in drawing order) the summed light factor
// (clamped to 1; written by LightFrameCornersPoint only) and the colour.
struct TQuadLightColor {
    float Sums[4] = {0, 0, 0, 0};
    uint8_t Red[4] = {0, 0, 0, 0};
    uint8_t Green[4] = {0, 0, 0, 0};
    uint8_t Blue[4] = {0, 0, 0, 0};
};

// Record q holds sub-quad q of the frame lit last; QuadLightCount records were filled. The buffer grows to
// the largest mesh lit so far, so a frame of any size is lit whole; it starts with QuadLightColorsAtStart.
constexpr size_t QuadLightColorsAtStart = 101;
extern std::vector<TQuadLightColor> QuadLightColors;
extern int32_t QuadLightCount;

// The light-grid colour of a floor at a map point, interpolated inside its cell along the cell's
// top-left to bottom-right diagonal. A negative coordinate leaves the outputs unchanged; a point beyond
// the last column or row takes the colour at the map's edge.
void GetGridLightAt(int32_t Floor, int32_t X, int32_t Y, uint8_t &Red, uint8_t &Green, uint8_t &Blue);
// The colour the static lights of the current floor's map cell give a point; a point off the map, or in a
// cell without a light-carrying floor piece, leaves the outputs unchanged. Z is not used.
void GetStaticLightAt(int32_t X, int32_t Y, int32_t Z, uint8_t &Red, uint8_t &Green, uint8_t &Blue);

// Fill QuadLightColors for the sub-quads of a placed frame moved by (X, Y) from its position, from its
// static lights (a static light's height less Z) and the current floor's dynamic lights.
// LightMeshCorners: the corners' points in space on the ground plane; frames whose second property word
// is 101 are lit by LightMeshCornersSpatial instead, in three dimensions at the frame's base height. A
// corner whose normal points straight down takes the light-grid colour under it.
void LightMeshCorners(const TPlacedFrame *Entry, int32_t X, int32_t Y, int32_t Z);
void LightMeshCornersSpatial(const TPlacedFrame *Entry, int32_t X, int32_t Y, int32_t Z);
// The corners' screen-plane points, mirrored inside the frame's box when the placed frame is mirrored.
void LightFrameCorners(const TPlacedFrame *Entry, int32_t X, int32_t Y, int32_t Z);
// The same on a mesh other than the frame's own (a cropped copy); QuadCount sub-quads.
void LightFrameCornersOf(const TPlacedFrame *Entry, const TFrameQuad *Quads, int32_t QuadCount, int32_t X,
                         int32_t Y, int32_t Z);
// The corners' points in space, with the light factor in three dimensions; also fills Sums.
void LightFrameCornersPoint(const TPlacedFrame *Entry, int16_t X, int16_t Y);

// The light factors of LightMeshCorners and LightMeshCornersSpatial. PlanarLightFactor gives -1 for a
// normal pointing straight down (the corner takes the grid colour) and ignores the light's height.
float PlanarLightFactor(float X, float Y, const TMeshNormal &Normal, const TMeshOrientation &Orientation,
                        float LX, float LY, float Radius);
float SpatialLightFactor(int32_t X, int32_t Y, int32_t Z, const TMeshOrientation &Orientation, int32_t LX,
                         int32_t LY, int32_t LZ, int32_t Radius);

// X and Y of the three tests are view coordinates (map position less ViewX, ViewY).
// The alpha 0..255 of a point of a sprite: the see-through mask of every hero whose 128 x 128 box holds
// the point takes away from 255.
int16_t SeeThroughAlpha(int16_t X, int16_t Y);
// Some hero on the current floor stands behind the sprite whose box starts at (X, Y) and overlaps it.
bool SpriteOverlapsHero(int16_t X, int16_t Y, const TPlacedFrame *Entry);
// Some hero on the current floor has its feet above the point's line Y.
bool PointBelowHero(int16_t X, int16_t Y, const TPlacedFrame *Entry);
