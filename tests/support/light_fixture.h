// Lights and lit frames for renderer tests: flat floor grids for the map of a MapFixture, resting
// static lights, atlas frames with a mesh of sub-quads, and a clean light and view state.
#pragma once

#include <cstdint>
#include <memory>

#include "data/graphics_sets.h"
#include "render/light_types.h"

// Flat grids for every floor of the loaded map: height, shade and alpha as given, nothing blocked, a
// light grid of flat vertices in the given colour. Marks the map as carrying heights.
void FlatFloorGrids(uint16_t height = 0, uint8_t shade = 255, uint8_t alpha = 255, uint8_t light = 0);
// A light at rest at (x, y, z): current position and both targets there, constant intensity.
TLightRec RestingLight(int32_t x, int32_t y, int32_t z, int32_t radius, uint8_t red, uint8_t green,
                       uint8_t blue, uint8_t intensity = 255);
// Appends a static light to a floor and selects that floor again; returns its index.
uint16_t AddStaticLight(int32_t floor, const TLightRec &light);
// Empties every floor's dynamic lights and resets the view to 720 x 534 at (0, 0) without fade.
void ResetLightsAndView();
void SetView(int32_t x, int32_t y, int16_t width, int16_t height, uint16_t fade = 255);

// A frame in atlas page `texture` with the box Left..Right x Top..Bottom (the anchor at 256, 256),
// texture coordinates 0.2..0.6 x 0.1..0.5 on a 256 x 256 page.
std::unique_ptr<TFrameRec> AtlasFrame(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                      uint32_t texture = 5);
// Gives the frame a mesh of columns x rows sub-quads over its box: corners in drawing order top-left,
// top-right, bottom-right, bottom-left; points in space on the ground (z 0) under the screen points;
// normals 0; flat orientation; texture coordinates spread over U0..U1 x V0..V1.
void GridMesh(TFrameRec &frame, int columns, int rows);
