// The map's water areas: whether a point lies in water and how deep it is there, the ripples that
// splashes leave, the splashes of wading players (with their sound and, on a host, an event for the
// clients), the splash events a client receives, and the drawing of the lit water with its ripples.
//
// Water coordinates are drawn-map coordinates: a player at (X, Y) on ground of height h is tested at
// (X, Y - h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "data/map_data.h"
#include "world/map_object_types.h"

extern TWaterArea WaterAreas[WaterAreaTableSize]; // count: WaterAreaCount (data/map_data.h)

// The water areas of the loaded map: WaterAreaCount, as far as the table holds them.
inline int32_t WaterAreasInMap() {
    return static_cast<int32_t>(std::min<uint32_t>(WaterAreaCount, WaterAreaTableSize));
}

// Ripples start as a square of this side and life and grow by 2 units a step while their life runs out.
constexpr float RippleStartSize = 120.0f;
constexpr float RippleStartLife = 300.0f;
// Frame 16 of the effects set is the ripple picture.
constexpr int RippleFrame = 16;
// A splash event as a client receives it: the area index, then the packed position.
constexpr size_t WaterSplashEventSize = 4;
// A client keeps at most this many ripples per water area; a splash event beyond it is refused (seven
// wading heroes keep about a hundred).
constexpr size_t RippleClientCapacity = 1000;

// The point lies in a water triangle of an area of the floor (areas in index order, triangles in order,
// the first one holding the point decides); then Depth (0..255) and the area are given. Both are left
// unchanged otherwise.
bool IsWaterAt(int32_t Floor, int32_t X, int32_t Y, uint16_t &Depth, uint16_t &AreaIndex);
// The same test without the depth.
bool FindWaterArea(int32_t Floor, int32_t X, int32_t Y, uint16_t &AreaIndex);

// Empties the ripple list of every water area.
void ClearWaterRipples();

// A splash on the host or in single play: a ripple at (X, Y) on the area, its sound by the depth, and,
// with Notify, an event for the clients of a hosted network game. Nothing for an area index out of range.
void AddWaterSplash(int16_t X, int16_t Y, int16_t AreaIndex, bool Notify, int32_t Depth);
// A splash event on a network client: the same ripple and sound, no event. Nothing for an event shorter
// than WaterSplashEventSize or naming an area the map does not have.
void AddWaterSplashNet(std::span<const uint8_t> Event);

// Ages every ripple by FrameTicks steps and removes those whose life has run out; once per tick.
void TickWaterRipples();
// The splashes of players wading and moving (each on its own timer), then TickWaterRipples; once per tick
// on the host and in single play.
void TickPlayersInWater();

// Draws the water of the current floor that meets the view, lit by the floor's lights, with its ripples.
void DrawWaterAreas();

// Parts of the above, open for the tests.
// The depth of a triangle at a point, interpolated along horizontal scan lines, 0..255.
int32_t WaterDepthInTriangle(const TWaterArea &Area, const TWaterTriangle &Triangle, int32_t X, int32_t Y);
// How much of a light reaches the water surface at (X, Y): 0..1.
float WaterLightFactor(int32_t X, int32_t Y, int32_t LightX, int32_t LightY, int32_t LightHeight,
                       int32_t LightRadius);
// The lit colour of every vertex of the area from the current floor's dynamic lights and the area's
// static lights.
void LightWaterVertices(TWaterArea &Area);
// The splash sound of a depth: "WalkWater 02" below 60 (with a start position drawn in [0, 10)), "WalkWater
// 02" or "WalkWater 03" below 150 (drawn), else "WalkWater 04". Draws the band's random numbers.
int32_t SplashSoundFor(int32_t Depth, uint16_t &StartPosition);
