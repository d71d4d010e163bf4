// Coloured point lights. Static lights come with the map and flicker around their rest positions;
// dynamic lights are gathered for every view from what burns and shines on the map at that moment.
// Also the light factor every lighting computation uses, the light-grid colours of a floor, the
// light ramp and the dynamic light at a point.
#pragma once

#include <cmath>
#include <cstdint>

#include "data/graphics_sets.h"
#include "render/light_lists.h"

// The darkest brightness of the lit sprites (changed by the global light cycle, which rebuilds the ramp).
extern uint8_t AmbientLight;
// LightRamp[i] = AmbientLight + (255 - AmbientLight) * i div 255.
extern uint8_t LightRamp[256];

// Appends a dynamic light to a floor of the loaded map (other floors are refused).
void AddLight(int32_t Floor, int32_t X, int32_t Y, int32_t Z, int32_t Intensity, int32_t Radius, uint8_t Red,
              uint8_t Green, uint8_t Blue, float IntensityScale);
// Empties the dynamic lists of every floor of the loaded map.
void ClearLights();
// Rebuilds every dynamic light for the view of a player; on a network client GatherLightsClient runs.
void GatherLights(int32_t Player);
void GatherLightsClient(int32_t Player);
// Drops the current floor's dynamic lights whose square reach, grown by Margin, misses the view.
void CullLights(int32_t Margin);
// Advances the flicker timers of the current floor's static lights by Steps game steps.
void TickLightFlicker(int32_t Steps);
// Sets the current positions and intensities of the current floor's static lights, then the emitters'
// lights, and finalises the intensities of its dynamic lights. Once per view, after GatherLights; a
// further call before the next gathering changes nothing.
void UpdateLightFlicker();
// Recompute the colours of a rectangle of light-grid vertices of the current floor (bounds inclusive,
// clamped to the grid): the plain form for the caves, the shaded form (a floor of light under each
// vertex's shade byte) for the forest.
void LightGridCells(int32_t FirstColumn, int32_t FirstRow, int32_t LastColumn, int32_t LastRow);
void LightGridCellsShade(int32_t FirstColumn, int32_t FirstRow, int32_t LastColumn, int32_t LastRow);
void BuildLightRamp();

// The share 0..1 of a light at (LX, LY, LZ) with radius Radius that falls on a surface point of the
// given orientation: the cosine to the surface normal with a linear fall-off to 0 at the radius; 0 for
// a light exactly at the point.
float PointLightFactor(int32_t X, int32_t Y, int32_t Z, const TMeshOrientation &Orientation, float LX,
                       float LY, float LZ, float Radius);
// The same with the orientation of a light-grid vertex.
float VertexLightFactor(const TLightGridVertex &Vertex, float X, float Y, float Z, float LX, float LY,
                        float LZ, float Radius);

// The colour the current floor's dynamic lights give a point on flat ground.
void GetDynamicLightAt(int16_t X, int16_t Y, int16_t Z, uint8_t &Red, uint8_t &Green, uint8_t &Blue);

// The light factor on plain floats, for the loops that call it per vertex and light. The direction to
// the light is turned by the ground's tilt; its third component is the cosine to the surface normal.
inline float LightFactorOf(float px, float py, float pz, float o0, float o1, float o2, float o3, float lx,
                           float ly, float lz, float radius) {
    float dx = lx - px, dy = ly - py, dz = lz - pz;
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(dist <= radius) || radius <= 0.0f)
        return 0.0f;
    if (dist > 0.0f) {
        dx /= dist;
        dy /= dist;
        dz /= dist;
    }
    const float s = dx * o2 + (dz * o1 - dy * o0) * o3;
    if (!(s >= 0.0f))
        return 0.0f;
    return s * (radius - dist) / radius;
}
